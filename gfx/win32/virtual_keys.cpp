/*
 * Maps Windows virtual keys to USB HID usages through a 256-entry table built at compile time, and
 * from there to set-1 scancodes through set1_from_usb_usage. The key-code functions fill a
 * PressedKey from that usage and pass it to code_for_key_press. Character messages bypass the
 * tables and become one byte each.
 */
#include "gfx/win32/virtual_keys.h"

#include <windows.h>

#include "gfx/keys/key_codes.h"
#include "gfx/keys/key_queue.h"
#include "gfx/keys/set1_scancodes.h"

namespace gfx {
namespace {

struct Mapping {
    std::uint8_t virtual_key;
    std::uint8_t usage;
};

// Virtual key -> USB HID usage. The arrow and editing blocks are listed once: their keypad
// twins with NumLock off arrive as the same virtual keys, and answer to the same set-1 codes.
// The punctuation keys are named as on a US layout, as Windows names them.
constexpr Mapping mappings[] = {
    {VK_BACK, 42},      {VK_TAB, 43},       {VK_CLEAR, 93},  // keypad 5 without NumLock
    {VK_RETURN, 40},    {VK_SHIFT, 225},    {VK_CONTROL, 224},  {VK_MENU, 226},
    {VK_PAUSE, 72},     {VK_CAPITAL, 57},   {VK_ESCAPE, 41},    {VK_SPACE, 44},
    {VK_PRIOR, 75},     {VK_NEXT, 78},      {VK_END, 77},       {VK_HOME, 74},
    {VK_LEFT, 80},      {VK_UP, 82},        {VK_RIGHT, 79},     {VK_DOWN, 81},
    {VK_SNAPSHOT, 70},  {VK_INSERT, 73},    {VK_DELETE, 76},    {'0', 39},
    {'1', 30},          {'2', 31},          {'3', 32},          {'4', 33},
    {'5', 34},          {'6', 35},          {'7', 36},          {'8', 37},
    {'9', 38},          {VK_LWIN, 227},     {VK_RWIN, 231},     {VK_APPS, 101},
    {VK_NUMPAD0, 98},   {VK_NUMPAD1, 89},   {VK_NUMPAD2, 90},   {VK_NUMPAD3, 91},
    {VK_NUMPAD4, 92},   {VK_NUMPAD5, 93},   {VK_NUMPAD6, 94},   {VK_NUMPAD7, 95},
    {VK_NUMPAD8, 96},   {VK_NUMPAD9, 97},   {VK_MULTIPLY, 85},  {VK_ADD, 87},
    {VK_SUBTRACT, 86},  {VK_DECIMAL, 99},   {VK_DIVIDE, 84},    {VK_NUMLOCK, 83},
    {VK_SCROLL, 71},    {VK_LSHIFT, 225},   {VK_RSHIFT, 229},   {VK_LCONTROL, 224},
    {VK_RCONTROL, 228}, {VK_LMENU, 226},    {VK_RMENU, 230},    {VK_OEM_1, 51},
    {VK_OEM_PLUS, 46},  {VK_OEM_COMMA, 54}, {VK_OEM_MINUS, 45}, {VK_OEM_PERIOD, 55},
    {VK_OEM_2, 56},     {VK_OEM_3, 53},     {VK_OEM_4, 47},     {VK_OEM_5, 49},
    {VK_OEM_6, 48},     {VK_OEM_7, 52},     {VK_OEM_102, 100},
};

// Unlisted virtual keys stay 0. Letters and function keys are filled by range because their
// virtual keys run consecutively: 'C' (67) gets 4 + 2 = 6, and VK_F3 gets 58 + 2 = 60. The generic
// VK_SHIFT shares 225 with VK_LSHIFT.
constexpr std::array<std::uint8_t, 256> make_table() {
    std::array<std::uint8_t, 256> table{};
    for (const Mapping& m : mappings)
        table[m.virtual_key] = m.usage;
    for (int letter = 0; letter < 26; ++letter)  // 'A'-'Z' are usages 4-29
        table[static_cast<std::size_t>('A' + letter)] = static_cast<std::uint8_t>(4 + letter);
    for (int key = 0; key < 12; ++key)  // F1-F12 are 58-69
        table[static_cast<std::size_t>(VK_F1 + key)] = static_cast<std::uint8_t>(58 + key);
    for (int key = 0; key < 12; ++key)  // F13-F24 are 104-115
        table[static_cast<std::size_t>(VK_F13 + key)] = static_cast<std::uint8_t>(104 + key);
    return table;
}

constexpr auto table = make_table();

}  // namespace

int usb_usage_from_virtual_key(int virtual_key) {
    // A negative value, or one of 256 or more, gives 0 instead of reading outside the table.
    if (virtual_key < 0 || virtual_key >= static_cast<int>(table.size())) return 0;
    return table[static_cast<std::size_t>(virtual_key)];
}

int set1_from_virtual_key(int virtual_key) {
    return set1_from_usb_usage(usb_usage_from_virtual_key(virtual_key));
}

void held_from_keyboard_state(std::span<const std::uint8_t, 256> state,
                              std::array<bool, 128>& held) {
    // Cleared first, so keys marked by an earlier call do not stay held.
    held.fill(false);
    for (std::size_t key = 0; key < state.size(); ++key) {
        if ((state[key] & 0x80) == 0) continue;
        // The generic entries map to the left keys' usages. Counting them would mark left Shift
        // held while only right Shift is down.
        if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU) continue;
        const int code = set1_from_virtual_key(static_cast<int>(key));
        // Unknown keys give 0, and codes of 128 or more do not fit the array, so both are dropped.
        if (code > 0 && code < static_cast<int>(held.size()))
            held[static_cast<std::size_t>(code)] = true;
    }
}

std::string code_for_virtual_key(int virtual_key, bool alt) {
    PressedKey press;
    press.usage = usb_usage_from_virtual_key(virtual_key);
    press.alt = alt;
    // NumLock is already in the virtual key: VK_NUMPAD8 types its digit, VK_UP is the cursor.
    press.num_lock = true;
    std::string code = code_for_key_press(press);
    // Keeping a plain key's code here as well would queue it twice, once from this message and
    // once from the character message.
    if (code.empty() || code[0] != extended_prefix) return {};  // a character message brings it
    return code;
}

std::string code_for_console_key(int virtual_key, unsigned int character, bool alt) {
    // A character wins over the key. A character above 255 gives "" and does not fall back to the
    // key's own code.
    if (character != 0) return code_for_character(character);
    PressedKey press;
    press.usage = usb_usage_from_virtual_key(virtual_key);
    press.alt = alt;
    press.num_lock = true;
    return code_for_key_press(press);
}

std::string code_for_character(unsigned int utf16_unit) {
    // 0xE9 gives the single byte 0xE9, while 0x20AC and a surrogate half such as 0xD83D give "".
    if (utf16_unit == 0 || utf16_unit > 0xFF) return {};
    return std::string(1, static_cast<char>(utf16_unit));
}

}  // namespace gfx
