#include "gfx/keys/dom_keys.h"

#include "gfx/keys/key_codes.h"

namespace gfx {
namespace {

struct Mapping {
    std::string_view code;
    int usage;
};

// KeyboardEvent.code -> USB HID usage, in usage order. The names are the UI Events "code"
// values of a PC keyboard; the letters and digits are filled in below.
constexpr Mapping mappings[] = {
    {"Enter", 40},
    {"Escape", 41},
    {"Backspace", 42},
    {"Tab", 43},
    {"Space", 44},
    {"Minus", 45},
    {"Equal", 46},
    {"BracketLeft", 47},
    {"BracketRight", 48},
    {"Backslash", 49},
    {"Semicolon", 51},
    {"Quote", 52},
    {"Backquote", 53},
    {"Comma", 54},
    {"Period", 55},
    {"Slash", 56},
    {"CapsLock", 57},
    {"F1", 58},
    {"F2", 59},
    {"F3", 60},
    {"F4", 61},
    {"F5", 62},
    {"F6", 63},
    {"F7", 64},
    {"F8", 65},
    {"F9", 66},
    {"F10", 67},
    {"F11", 68},
    {"F12", 69},
    {"PrintScreen", 70},
    {"ScrollLock", 71},
    {"Pause", 72},
    {"Insert", 73},
    {"Home", 74},
    {"PageUp", 75},
    {"Delete", 76},
    {"End", 77},
    {"PageDown", 78},
    {"ArrowRight", 79},
    {"ArrowLeft", 80},
    {"ArrowDown", 81},
    {"ArrowUp", 82},
    {"NumLock", 83},
    {"NumpadDivide", 84},
    {"NumpadMultiply", 85},
    {"NumpadSubtract", 86},
    {"NumpadAdd", 87},
    {"NumpadEnter", 88},
    {"Numpad1", 89},
    {"Numpad2", 90},
    {"Numpad3", 91},
    {"Numpad4", 92},
    {"Numpad5", 93},
    {"Numpad6", 94},
    {"Numpad7", 95},
    {"Numpad8", 96},
    {"Numpad9", 97},
    {"Numpad0", 98},
    {"NumpadDecimal", 99},
    {"IntlBackslash", 100},
    {"ContextMenu", 101},
    {"Power", 102},
    {"NumpadEqual", 103},
    {"F13", 104},
    {"F14", 105},
    {"F15", 106},
    {"F16", 107},
    {"F17", 108},
    {"F18", 109},
    {"F19", 110},
    {"F20", 111},
    {"F21", 112},
    {"F22", 113},
    {"F23", 114},
    {"F24", 115},
    {"NumpadComma", 133},
    {"IntlRo", 135},
    {"KanaMode", 136},
    {"IntlYen", 137},
    {"Convert", 138},
    {"NonConvert", 139},
    {"Lang3", 146},
    {"Lang4", 147},
    {"Lang5", 148},
    {"ControlLeft", 224},
    {"ShiftLeft", 225},
    {"AltLeft", 226},
    {"MetaLeft", 227},
    {"ControlRight", 228},
    {"ShiftRight", 229},
    {"AltRight", 230},
    {"MetaRight", 231},
};

constexpr int usage_a = 4, usage_1 = 30, usage_0 = 39;

// The one character a `key` value stands for, when it is one (U+0000-U+FFFF is enough to tell
// a character from a key name: names are ASCII words of two letters or more).
bool is_one_character(std::string_view key) {
    if (key.empty()) return false;
    const auto lead = static_cast<unsigned char>(key[0]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return key.size() == length;
}

}  // namespace

int usb_usage_from_dom_code(std::string_view code) {
    // "KeyA".."KeyZ" and "Digit1".."Digit0" follow the usages' own order.
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
        return usage_a + (code[3] - 'A');
    if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9')
        return code[5] == '0' ? usage_0 : usage_1 + (code[5] - '1');
    for (const Mapping& m : mappings)
        if (m.code == code) return m.usage;
    return 0;
}

std::string code_for_dom_key_down(const DomKeyDown& event) {
    const bool character = is_one_character(event.key);
    PressedKey press;
    press.usage = usb_usage_from_dom_code(event.code);
    press.ctrl = event.ctrl;
    press.alt = event.alt;
    // A keypad digit types its digit only while NumLock is on; off, its key is a cursor key's
    // name ("ArrowUp"), and it queues that key's code.
    press.num_lock = character;
    if (event.key.size() == 1) {
        const char c = event.key[0];
        press.symbol = static_cast<char32_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    if (std::string code = code_for_key_press(press); !code.empty()) return code;
    // With Ctrl or the command key held a key is a shortcut, not text; Ctrl with Alt is AltGr
    // on many layouts, whose characters are text.
    if (event.meta || (event.ctrl && !event.alt) || !character) return {};
    return code_for_text(event.key);
}

}  // namespace gfx
