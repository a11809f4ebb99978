// What a press through a keymap queues is what its keysym says, whichever key typed it: a key
// moved by an option or an xmodmap types the code of the key whose keysym it now has, and the
// key it replaced types its new keysym's code, or nothing.

#include "gfx/keys/typed_key.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/case_name.h"
#include "tests/support/hex_bytes.h"

namespace {

// X keysyms, as a keymap gives them.
constexpr unsigned long escape = 0xFF1B, caps_lock = 0xFFE5, up = 0xFF52, f1 = 0xFFBE;
constexpr unsigned long f12 = 0xFFC9, kp_up = 0xFF97, kp_8 = 0xFFB8, kp_delete = 0xFF9F;
constexpr unsigned long kp_decimal = 0xFFAE, kp_begin = 0xFF9D, return_key = 0xFF0D;
constexpr unsigned long iso_left_tab = 0xFE20, switch_vt_1 = 0x1008FE01, multi_key = 0xFF20;
constexpr unsigned long alpha = 0x10003B1;

// USB usages of the physical keys that typed them: the key's place, which the code must not
// follow.
constexpr int usage_a = 4, usage_escape = 41, usage_caps_lock = 57, usage_f1 = 58;
constexpr int usage_f4 = 61, usage_kp_8 = 96, usage_up = 82;

struct KeysymCase {
    const char* name;
    unsigned long keysym;
    char32_t character;  // what the keymap says it types, 0 for none
    int physical_usage;
    bool num_lock_state;  // the modifier as the keymap's state has it
    bool ctrl, alt;
    char32_t unshifted;
    std::string code;
};

// Printed as its name, so that test listings (and CTest's test names) stay readable and stable.
void PrintTo(const KeysymCase& c, std::ostream* os) {
    *os << c.name;
}

class CodeOfTheKeysym : public ::testing::TestWithParam<KeysymCase> {};

TEST_P(CodeOfTheKeysym, NotOfThePhysicalKey) {
    const KeysymCase& c = GetParam();
    gfx::TypedKey key;
    key.keysym = c.keysym;
    key.character = c.character;
    key.modifier = c.keysym == caps_lock;
    key.press = gfx::PressedKey{c.physical_usage, c.unshifted, c.ctrl, c.alt, c.num_lock_state};
    gfx::DeadKeys dead;
    gfx::KeyQueue queue;
    dead.type(key, queue);
    std::string all;
    for (std::string code = gfx::pop_key_code(queue); !code.empty();
         code = gfx::pop_key_code(queue))
        all += code;
    EXPECT_EQ(test_support::hex_bytes(all), test_support::hex_bytes(c.code));
}

const std::string ext = "\xFF";

INSTANTIATE_TEST_SUITE_P(
    , CodeOfTheKeysym,
    ::testing::Values(
        // caps:swapescape: the Caps Lock key types Escape, the Esc key Caps Lock.
        KeysymCase{"escape_from_the_caps_lock_key", escape, 0, usage_caps_lock, false, false, false,
                   0, "\x1b"},
        KeysymCase{"caps_lock_from_the_esc_key", caps_lock, 0, usage_escape, false, false, false, 0,
                   ""},
        // xmodmap: Escape and a swapped.
        KeysymCase{"a_from_the_esc_key", 'a', U'a', usage_escape, false, false, false, U'a', "a"},
        KeysymCase{"escape_from_the_a_key", escape, 0, usage_a, false, false, false, 0, "\x1b"},
        KeysymCase{"ctrl_a_from_the_esc_key", 'a', 0, usage_escape, false, true, false, U'a',
                   "\x01"},
        // Keys without characters: their keysyms' codes, wherever they are.
        KeysymCase{"up_from_the_f1_key", up, 0, usage_f1, false, false, false, 0, ext + "H"},
        KeysymCase{"f12_from_the_up_key", f12, 0, usage_up, false, false, false, 0, ext + "\x86"},
        KeysymCase{"enter_from_the_caps_lock_key", return_key, U'\r', usage_caps_lock, false, false,
                   false, 0, "\r"},
        KeysymCase{"shift_tab_is_tab", iso_left_tab, 0, 43, false, false, false, 0, "\t"},
        KeysymCase{"alt_f4_still_nothing", 0xFFC1, 0, usage_f4, false, false, true, 0, ""},
        // The keypad as its keysym has it: Shift with NumLock on types KP_Up, without it KP_8.
        KeysymCase{"keypad_up_with_num_lock_on", kp_up, 0, usage_kp_8, true, false, false, 0,
                   ext + "H"},
        KeysymCase{"keypad_8_with_num_lock_off", kp_8, U'8', usage_kp_8, false, false, false, 0,
                   "8"},
        KeysymCase{"keypad_delete", kp_delete, 0, 99, true, false, false, 0, ext + "S"},
        KeysymCase{"keypad_decimal", kp_decimal, U'.', 99, false, false, false, 0, "."},
        KeysymCase{"keypad_5_alone_nothing", kp_begin, 0, 93, false, false, false, 0, ""},
        // A keysym of no key with a code types no code, whatever key it is on: Ctrl+Alt+F1's
        // console switch, a Compose key where Esc was, a letter of another script.
        KeysymCase{"console_switch_from_f1", switch_vt_1, 0, usage_f1, false, true, true, 0, ""},
        KeysymCase{"compose_from_the_esc_key", multi_key, 0, usage_escape, false, false, false, 0,
                   ""},
        KeysymCase{"alpha_from_the_esc_key", alpha, U'\u03B1', usage_escape, false, false, false, 0,
                   ""},
        KeysymCase{"f1", f1, 0, usage_f1, false, false, false, 0, ext + ";"}),
    case_test::case_name);

}  // namespace
