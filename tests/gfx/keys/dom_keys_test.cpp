// A web page's key events: which set-1 scancode a KeyboardEvent.code holds, and which code a
// keydown queues from its code, its key and the modifiers.

#include "gfx/keys/dom_keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "gfx/keys/set1_scancodes.h"
#include "tests/support/case_name.h"
#include "tests/support/hex_bytes.h"

namespace {

using test_support::hex_bytes;

struct CodeCase {
    const char* name;
    const char* code;
    int usage;
    int set1;
};

class DomCodes : public ::testing::TestWithParam<CodeCase> {};

TEST_P(DomCodes, HoldTheirScancode) {
    const CodeCase& c = GetParam();
    const int usage = gfx::usb_usage_from_dom_code(c.code);
    EXPECT_EQ(usage, c.usage);
    EXPECT_EQ(gfx::set1_from_usb_usage(usage), c.set1);
}

INSTANTIATE_TEST_SUITE_P(
    , DomCodes,
    ::testing::Values(
        // The arrow block and the keypad's 8/2/4/6 steer alike.
        CodeCase{"arrow_up", "ArrowUp", 82, 72}, CodeCase{"keypad_8", "Numpad8", 96, 72},
        CodeCase{"arrow_down", "ArrowDown", 81, 80}, CodeCase{"keypad_2", "Numpad2", 90, 80},
        CodeCase{"arrow_left", "ArrowLeft", 80, 75}, CodeCase{"keypad_4", "Numpad4", 92, 75},
        CodeCase{"arrow_right", "ArrowRight", 79, 77}, CodeCase{"keypad_6", "Numpad6", 94, 77},
        // Letters and digits are worked out, not listed: both ends of each run.
        CodeCase{"key_a", "KeyA", 4, 30}, CodeCase{"key_z", "KeyZ", 29, 44},
        CodeCase{"digit_1", "Digit1", 30, 2}, CodeCase{"digit_9", "Digit9", 38, 10},
        CodeCase{"digit_0", "Digit0", 39, 11}, CodeCase{"escape", "Escape", 41, 1},
        CodeCase{"space", "Space", 44, 57}, CodeCase{"backquote", "Backquote", 53, 41},
        CodeCase{"intl_backslash", "IntlBackslash", 100, 86},
        CodeCase{"numpad_enter", "NumpadEnter", 88, 28},
        CodeCase{"right_shift", "ShiftRight", 229, 54}, CodeCase{"f12", "F12", 69, 88},
        // The keys a PC keyboard's national layouts and power key add (their set-1 codes from
        // the published USB-to-PS/2 table).
        CodeCase{"power", "Power", 0x66, 0x5E}, CodeCase{"keypad_comma", "NumpadComma", 0x85, 0x7E},
        CodeCase{"lang_3", "Lang3", 0x92, 0x78}, CodeCase{"lang_4", "Lang4", 0x93, 0x77},
        CodeCase{"lang_5", "Lang5", 0x94, 0x76},
        // Near misses of the worked-out names, and keys a PC keyboard has no place for.
        CodeCase{"lower_case_letter", "Keya", 0, 0}, CodeCase{"key_alone", "Key", 0, 0},
        CodeCase{"two_letters", "KeyAB", 0, 0}, CodeCase{"digit_alone", "Digit", 0, 0},
        CodeCase{"digit_sign", "Digit-", 0, 0}, CodeCase{"empty", "", 0, 0},
        CodeCase{"unidentified", "Unidentified", 0, 0}, CodeCase{"case_matters", "arrowup", 0, 0}),
    case_test::case_name);

struct KeyDownCase {
    const char* name;
    gfx::DomKeyDown event;
    std::string code;
};

class DomKeyDowns : public ::testing::TestWithParam<KeyDownCase> {};

TEST_P(DomKeyDowns, QueueTheirCode) {
    const KeyDownCase& c = GetParam();
    EXPECT_EQ(hex_bytes(gfx::code_for_dom_key_down(c.event)), hex_bytes(c.code));
}

gfx::DomKeyDown down(const char* code, const char* key) {
    return gfx::DomKeyDown{code, key, false, false, false};
}
gfx::DomKeyDown ctrl(const char* code, const char* key) {
    return gfx::DomKeyDown{code, key, true, false, false};
}

const std::string ext = "\xFF";

INSTANTIATE_TEST_SUITE_P(
    , DomKeyDowns,
    ::testing::Values(
        KeyDownCase{"letter", down("KeyA", "a"), "a"},
        KeyDownCase{"shifted_letter", down("KeyA", "A"), "A"},
        // The layout decides: the French key 2 types é, queued as its Latin-1 byte.
        KeyDownCase{"latin_1_character", down("Digit2", "\xC3\xA9"), "\xE9"},
        KeyDownCase{"beyond_latin_1", down("KeyE", "\xE2\x82\xAC"), ""},
        KeyDownCase{"no_physical_key", down("", "\xC3\x9F"), "\xDF"},
        KeyDownCase{"space", down("Space", " "), " "},
        KeyDownCase{"escape", down("Escape", "Escape"), "\x1b"},
        KeyDownCase{"enter", down("Enter", "Enter"), "\r"},
        KeyDownCase{"keypad_enter", down("NumpadEnter", "Enter"), "\r"},
        KeyDownCase{"tab", down("Tab", "Tab"), "\t"},
        KeyDownCase{"backspace", down("Backspace", "Backspace"), "\b"},
        KeyDownCase{"up", down("ArrowUp", "ArrowUp"), ext + "H"},
        KeyDownCase{"down", down("ArrowDown", "ArrowDown"), ext + "P"},
        KeyDownCase{"left", down("ArrowLeft", "ArrowLeft"), ext + "K"},
        KeyDownCase{"right", down("ArrowRight", "ArrowRight"), ext + "M"},
        // NumLock shows in the key: a digit while it is on, the cursor key's name while off.
        KeyDownCase{"keypad_8_num_lock_on", down("Numpad8", "8"), "8"},
        KeyDownCase{"keypad_8_num_lock_off", down("Numpad8", "ArrowUp"), ext + "H"},
        KeyDownCase{"keypad_5_num_lock_off", down("Numpad5", "Clear"), ""},
        KeyDownCase{"f1", down("F1", "F1"), ext + "\x3B"},
        KeyDownCase{"alt_f4", gfx::DomKeyDown{"F4", "F4", false, true, false}, ""},
        KeyDownCase{"ctrl_letter", ctrl("KeyC", "c"), "\x03"},
        KeyDownCase{"ctrl_shifted_letter", ctrl("KeyC", "C"), "\x03"},
        KeyDownCase{"ctrl_digit", ctrl("Digit1", "1"), ""},
        // AltGr arrives as Ctrl with Alt: its character is text.
        KeyDownCase{"altgr", gfx::DomKeyDown{"KeyQ", "@", true, true, false}, "@"},
        KeyDownCase{"command_key_shortcut", gfx::DomKeyDown{"KeyC", "c", false, false, true}, ""},
        KeyDownCase{"dead_key", down("Quote", "Dead"), ""},
        KeyDownCase{"shift_alone", down("ShiftLeft", "Shift"), ""},
        KeyDownCase{"unidentified", down("", "Unidentified"), ""}),
    case_test::case_name);

}  // namespace
