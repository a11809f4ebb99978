// Windows' virtual keys in the facility's key languages, checked against the PC set-1 make codes
// and the DOS-style extended codes by number, not against the tables themselves.

#include "gfx/win32/virtual_keys.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace {

struct HeldCase {
    const char* name;
    int virtual_key;
    int set1;
};

class VirtualKeyScancode : public ::testing::TestWithParam<HeldCase> {};

TEST_P(VirtualKeyScancode, AnswersToTheKeysSet1Code) {
    const HeldCase c = GetParam();
    EXPECT_EQ(gfx::set1_from_virtual_key(c.virtual_key), c.set1) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    , VirtualKeyScancode,
    ::testing::Values(
        // The arrows and the keypad's 8/2/4/6 (NumLock on: VK_NUMPADn; off: the arrows' keys).
        HeldCase{"up", VK_UP, 72}, HeldCase{"keypad_8", VK_NUMPAD8, 72},
        HeldCase{"down", VK_DOWN, 80}, HeldCase{"keypad_2", VK_NUMPAD2, 80},
        HeldCase{"left", VK_LEFT, 75}, HeldCase{"keypad_4", VK_NUMPAD4, 75},
        HeldCase{"right", VK_RIGHT, 77}, HeldCase{"keypad_6", VK_NUMPAD6, 77},
        HeldCase{"keypad_5_without_numlock", VK_CLEAR, 76}, HeldCase{"escape", VK_ESCAPE, 1},
        HeldCase{"letter_a", 'A', 30}, HeldCase{"letter_z", 'Z', 44}, HeldCase{"digit_1", '1', 2},
        HeldCase{"digit_0", '0', 11}, HeldCase{"space", VK_SPACE, 57},
        HeldCase{"enter", VK_RETURN, 28}, HeldCase{"f1", VK_F1, 59}, HeldCase{"f10", VK_F10, 68},
        HeldCase{"f11", VK_F11, 87}, HeldCase{"f12", VK_F12, 88},
        HeldCase{"left_shift", VK_LSHIFT, 42}, HeldCase{"right_shift", VK_RSHIFT, 54},
        HeldCase{"right_ctrl", VK_RCONTROL, 29}, HeldCase{"left_alt", VK_LMENU, 56},
        HeldCase{"semicolon", VK_OEM_1, 39}, HeldCase{"backquote", VK_OEM_3, 41},
        HeldCase{"keypad_divide", VK_DIVIDE, 53}, HeldCase{"num_lock", VK_NUMLOCK, 69},
        // Not keys of a keyboard, or none with a set-1 code in 1-127.
        HeldCase{"mouse_button", VK_LBUTTON, 0}, HeldCase{"volume_up", VK_VOLUME_UP, 0},
        HeldCase{"out_of_range_negative", -1, 0}, HeldCase{"out_of_range_large", 256, 0}),
    [](const auto& test) { return std::string(test.param.name); });

// GetKeyboardState's bytes: bit 7 is "down", bit 0 a lock's toggle, which is not a held key.
TEST(KeyboardState, HeldKeysAreTheDownBitsOnly) {
    std::array<std::uint8_t, 256> state{};
    state[VK_NUMPAD8] = 0x80;
    state[VK_RIGHT] = 0x81;    // down, toggled too
    state[VK_LEFT] = 0x01;     // only toggled: not held
    state[VK_RSHIFT] = 0x80;   // Windows sets the generic Shift beside it ...
    state[VK_SHIFT] = 0x80;    // ... which must not make the left Shift held
    state[VK_LBUTTON] = 0x80;  // a mouse button: no scancode
    std::array<bool, 128> held{};
    held[1] = true;  // left over from an earlier poll: cleared
    gfx::held_from_keyboard_state(state, held);
    std::array<bool, 128> expected{};
    expected[72] = true;
    expected[77] = true;
    expected[54] = true;
    EXPECT_EQ(held, expected);
}

struct KeyDownCase {
    const char* name;
    int virtual_key;
    bool alt;
    std::string code;
};

class KeyDownCode : public ::testing::TestWithParam<KeyDownCase> {};

TEST_P(KeyDownCode, QueuesTheExtendedCodeOfKeysWithoutCharacters) {
    const KeyDownCase c = GetParam();
    EXPECT_EQ(gfx::code_for_virtual_key(c.virtual_key, c.alt), c.code) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    , KeyDownCode,
    ::testing::Values(
        KeyDownCase{"up", VK_UP, false, "\xFFH"}, KeyDownCase{"down", VK_DOWN, false, "\xFFP"},
        KeyDownCase{"left", VK_LEFT, false, "\xFFK"},
        KeyDownCase{"right", VK_RIGHT, false, "\xFFM"},
        KeyDownCase{"home", VK_HOME, false, "\xFFG"},
        KeyDownCase{"delete", VK_DELETE, false, "\xFFS"},
        KeyDownCase{"f1", VK_F1, false, "\xFF\x3B"}, KeyDownCase{"f4", VK_F4, false, "\xFF\x3E"},
        KeyDownCase{"f10", VK_F10, false, "\xFF\x44"},
        KeyDownCase{"f12", VK_F12, false, "\xFF\x86"}, KeyDownCase{"alt_up", VK_UP, true, "\xFFH"},
        // Alt+F4 queues nothing at all.
        KeyDownCase{"alt_f4", VK_F4, true, ""},
        // Keys with a character leave it to the character message: no second code.
        KeyDownCase{"escape", VK_ESCAPE, false, ""}, KeyDownCase{"enter", VK_RETURN, false, ""},
        KeyDownCase{"letter_a", 'A', false, ""},
        KeyDownCase{"keypad_8_numlock_on", VK_NUMPAD8, false, ""},
        KeyDownCase{"tab", VK_TAB, false, ""}, KeyDownCase{"backspace", VK_BACK, false, ""},
        // Keys that queue nothing of either kind.
        KeyDownCase{"keypad_5_without_numlock", VK_CLEAR, false, ""},
        KeyDownCase{"shift", VK_SHIFT, false, ""}, KeyDownCase{"f13", VK_F13, false, ""}),
    [](const auto& test) { return std::string(test.param.name); });

struct CharacterCase {
    const char* name;
    unsigned int unit;
    std::string code;
};

class CharacterCode : public ::testing::TestWithParam<CharacterCase> {};

TEST_P(CharacterCode, QueuesOneByteForLatin1) {
    const CharacterCase c = GetParam();
    EXPECT_EQ(gfx::code_for_character(c.unit), c.code) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    , CharacterCode,
    ::testing::Values(CharacterCase{"escape", 27, "\x1B"}, CharacterCase{"enter", 13, "\r"},
                      CharacterCase{"ctrl_a", 1, "\x01"}, CharacterCase{"letter", 'a', "a"},
                      CharacterCase{"e_acute", 0xE9, "\xE9"},
                      CharacterCase{"y_diaeresis", 0xFF, "\xFF"}, CharacterCase{"nul", 0, ""},
                      CharacterCase{"a_macron", 0x101, ""}, CharacterCase{"euro", 0x20AC, ""},
                      CharacterCase{"high_surrogate", 0xD83D, ""}),
    [](const auto& test) { return std::string(test.param.name); });

struct ConsoleCase {
    const char* name;
    int virtual_key;
    unsigned int character;
    bool alt;
    std::string code;
};

class ConsoleKeyCode : public ::testing::TestWithParam<ConsoleCase> {};

TEST_P(ConsoleKeyCode, QueuesTheCharacterElseTheKeysOwnCode) {
    const ConsoleCase c = GetParam();
    EXPECT_EQ(gfx::code_for_console_key(c.virtual_key, c.character, c.alt), c.code) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    , ConsoleKeyCode,
    ::testing::Values(ConsoleCase{"letter", 'A', 'a', false, "a"},
                      ConsoleCase{"escape_with_character", VK_ESCAPE, 27, false, "\x1B"},
                      // Wine's console on a Unix terminal gives these keys no character.
                      ConsoleCase{"escape_without_character", VK_ESCAPE, 0, false, "\x1B"},
                      ConsoleCase{"enter_without_character", VK_RETURN, 0, false, "\r"},
                      ConsoleCase{"up", VK_UP, 0, false, "\xFFH"},
                      ConsoleCase{"keypad_8_numlock_off", VK_UP, 0, false, "\xFFH"},
                      ConsoleCase{"keypad_8_numlock_on", VK_NUMPAD8, '8', false, "8"},
                      ConsoleCase{"f1", VK_F1, 0, false, "\xFF\x3B"},
                      ConsoleCase{"alt_f4", VK_F4, 0, true, ""},
                      ConsoleCase{"beyond_latin1", 'E', 0x20AC, true, ""},
                      ConsoleCase{"shift_alone", VK_SHIFT, 0, false, ""}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
