/*
 * Maps a keysym to the evdev number of the US PC key that types it. Small and capital letters and
 * digits are found by their position in strings written in key order. F1 to F10 are found by their
 * offset from F1. Any other keysym is looked up in the `places` table, and a keysym found nowhere
 * gives 0.
 */
#include "gfx/wayland/keysym_places.h"

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace gfx {
namespace {

struct Place {
    std::uint32_t keysym;
    int evdev;
};

// Keysyms other than letters and digits, by the key that types them.
constexpr Place places[] = {
    {XKB_KEY_Escape, KEY_ESC},
    {XKB_KEY_minus, KEY_MINUS},
    {XKB_KEY_equal, KEY_EQUAL},
    {XKB_KEY_BackSpace, KEY_BACKSPACE},
    {XKB_KEY_Tab, KEY_TAB},
    {XKB_KEY_bracketleft, KEY_LEFTBRACE},
    {XKB_KEY_bracketright, KEY_RIGHTBRACE},
    {XKB_KEY_Return, KEY_ENTER},
    {XKB_KEY_Control_L, KEY_LEFTCTRL},
    {XKB_KEY_semicolon, KEY_SEMICOLON},
    {XKB_KEY_apostrophe, KEY_APOSTROPHE},
    {XKB_KEY_grave, KEY_GRAVE},
    {XKB_KEY_Shift_L, KEY_LEFTSHIFT},
    {XKB_KEY_backslash, KEY_BACKSLASH},
    {XKB_KEY_comma, KEY_COMMA},
    {XKB_KEY_period, KEY_DOT},
    {XKB_KEY_slash, KEY_SLASH},
    {XKB_KEY_Shift_R, KEY_RIGHTSHIFT},
    {XKB_KEY_KP_Multiply, KEY_KPASTERISK},
    {XKB_KEY_Alt_L, KEY_LEFTALT},
    {XKB_KEY_space, KEY_SPACE},
    {XKB_KEY_Caps_Lock, KEY_CAPSLOCK},
    {XKB_KEY_Num_Lock, KEY_NUMLOCK},
    {XKB_KEY_Scroll_Lock, KEY_SCROLLLOCK},
    {XKB_KEY_KP_Home, KEY_KP7},
    {XKB_KEY_KP_7, KEY_KP7},
    {XKB_KEY_KP_Up, KEY_KP8},
    {XKB_KEY_KP_8, KEY_KP8},
    {XKB_KEY_KP_Prior, KEY_KP9},
    {XKB_KEY_KP_9, KEY_KP9},
    {XKB_KEY_KP_Subtract, KEY_KPMINUS},
    {XKB_KEY_KP_Left, KEY_KP4},
    {XKB_KEY_KP_4, KEY_KP4},
    {XKB_KEY_KP_Begin, KEY_KP5},
    {XKB_KEY_KP_5, KEY_KP5},
    {XKB_KEY_KP_Right, KEY_KP6},
    {XKB_KEY_KP_6, KEY_KP6},
    {XKB_KEY_KP_Add, KEY_KPPLUS},
    {XKB_KEY_KP_End, KEY_KP1},
    {XKB_KEY_KP_1, KEY_KP1},
    {XKB_KEY_KP_Down, KEY_KP2},
    {XKB_KEY_KP_2, KEY_KP2},
    {XKB_KEY_KP_Next, KEY_KP3},
    {XKB_KEY_KP_3, KEY_KP3},
    {XKB_KEY_KP_Insert, KEY_KP0},
    {XKB_KEY_KP_0, KEY_KP0},
    {XKB_KEY_KP_Delete, KEY_KPDOT},
    {XKB_KEY_KP_Decimal, KEY_KPDOT},
    {XKB_KEY_KP_Enter, KEY_KPENTER},
    {XKB_KEY_Control_R, KEY_RIGHTCTRL},
    {XKB_KEY_KP_Divide, KEY_KPSLASH},
    {XKB_KEY_Alt_R, KEY_RIGHTALT},
    {XKB_KEY_Home, KEY_HOME},
    {XKB_KEY_Up, KEY_UP},
    {XKB_KEY_Prior, KEY_PAGEUP},
    {XKB_KEY_Left, KEY_LEFT},
    {XKB_KEY_Right, KEY_RIGHT},
    {XKB_KEY_End, KEY_END},
    {XKB_KEY_Down, KEY_DOWN},
    {XKB_KEY_Next, KEY_PAGEDOWN},
    {XKB_KEY_Insert, KEY_INSERT},
    {XKB_KEY_Delete, KEY_DELETE},
    {XKB_KEY_F11, KEY_F11},
    {XKB_KEY_F12, KEY_F12},
    {XKB_KEY_Super_L, KEY_LEFTMETA},
    {XKB_KEY_Super_R, KEY_RIGHTMETA},
    {XKB_KEY_Menu, KEY_COMPOSE},
};

// The letter rows, left to right, and the digit row from 1 to 0.
constexpr char top_row[] = "qwertyuiop";
// A character's index in its string is added to that row's first key number below, so the kernel
// must number each row's keys one after another: 'd' at index 2 of the home row gives KEY_A + 2,
// which is KEY_D.
constexpr char home_row[] = "asdfghjkl";
constexpr char bottom_row[] = "zxcvbnm";
constexpr char digits[] = "1234567890";

// Compares the keysym with each character's code, which works because the keysyms of small letters
// and digits equal their ASCII codes; gives -1 when the keysym is not in the row.
int index_in(const char* row, std::uint32_t keysym) {
    for (int i = 0; row[i] != '\0'; ++i)
        if (static_cast<std::uint32_t>(row[i]) == keysym) return i;
    return -1;
}

}  // namespace

int evdev_from_keysym(std::uint32_t keysym) {
    // Capitals are the same keys: Latin capitals sit 32 below their small letters.
    const std::uint32_t small =
        keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z ? keysym + (XKB_KEY_a - XKB_KEY_A) : keysym;
    // Example: XKB_KEY_T becomes 't' above, which is index 4 in the top row, so the result is
    // KEY_Q + 4, which is KEY_T.
    if (int i = index_in(top_row, small); i >= 0) return KEY_Q + i;
    if (int i = index_in(home_row, small); i >= 0) return KEY_A + i;
    if (int i = index_in(bottom_row, small); i >= 0) return KEY_Z + i;
    // The digit string runs from 1 to 0, so '0' at index 9 gives KEY_1 + 9, which is KEY_0.
    if (int i = index_in(digits, small); i >= 0) return KEY_1 + i;
    // The kernel does not number F11 and F12 after F10, so those two come from the table instead.
    if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F10)
        return KEY_F1 + static_cast<int>(keysym - XKB_KEY_F1);
    // The table is searched from its start and the first match wins; keypad keysyms for both Num
    // Lock states are listed, and each pair leads to the same key.
    for (const Place& place : places)
        if (place.keysym == keysym) return place.evdev;
    // Reached by any keysym no shown key types, for example F13 or a letter outside the Latin
    // rows.
    return 0;
}

}  // namespace gfx
