// Keys as a Wayland compositor sends them (evdev numbers, a keymap in xkb's text format, the
// modifier masks) turned into held scancodes and queued codes. The keymaps are compiled here
// from Debian's xkb data, as a compositor would, and handed over as text.

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "gfx/wayland/wayland_keyboard.h"

namespace {

// A keymap for `layout` as text, the way a compositor sends it (with its trailing NUL), and
// the modifier masks of that keymap.
struct CompiledKeymap {
    std::string text;
    std::uint32_t shift = 0, ctrl = 0, alt = 0, num_lock = 0, level3 = 0;
};

std::uint32_t mask(xkb_keymap* keymap, const char* name) {
    const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, name);
    return index == XKB_MOD_INVALID ? 0 : 1u << index;
}

CompiledKeymap compile(const char* layout, const char* options = "") {
    CompiledKeymap out;
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    const xkb_rule_names names{"evdev", "pc105", layout, "", options};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap != nullptr) {
        char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
        out.text.assign(text, std::strlen(text) + 1);
        std::free(text);
        out.shift = mask(keymap, XKB_MOD_NAME_SHIFT);
        out.ctrl = mask(keymap, XKB_MOD_NAME_CTRL);
        out.alt = mask(keymap, XKB_MOD_NAME_ALT);
        out.num_lock = mask(keymap, XKB_MOD_NAME_NUM);
        out.level3 = mask(keymap, "Mod5");
        xkb_keymap_unref(keymap);
    }
    xkb_context_unref(context);
    return out;
}

// The keymap's keys with the dead accent the link keeps waiting between presses.
struct TypingKeymap : gfx::KeymapKeys {
    gfx::DeadKeys dead;
};

// Why a test cannot run: the layout's data is the system's (Debian's xkb-data), not ours, and
// a system may lack it.
std::string no_layout(const char* layout) {
    return std::string("this system's xkb data has no \"") + layout + "\" layout to compile";
}

// Everything one press queues, the codes one after another.
std::string codes(TypingKeymap& keys, std::uint32_t key) {
    gfx::KeyQueue queue;
    keys.dead.type(keys.typed_key(key), queue);
    std::string all;
    for (std::string code = gfx::pop_key_code(queue); !code.empty();
         code = gfx::pop_key_code(queue))
        all += code;
    return all;
}

struct PressCase {
    const char* name;
    const char* layout;
    std::uint32_t key;  // evdev
    const char* held;   // modifiers held down: any of "shift", "ctrl", "alt", "level3"
    bool num_lock;
    std::string code;
};

std::uint32_t held_mask(const CompiledKeymap& k, const std::string& held) {
    std::uint32_t m = 0;
    if (held.find("shift") != std::string::npos) m |= k.shift;
    if (held.find("ctrl") != std::string::npos) m |= k.ctrl;
    if (held.find("alt") != std::string::npos) m |= k.alt;
    if (held.find("level3") != std::string::npos) m |= k.level3;
    return m;
}

const PressCase press_cases[] = {
    {"Letter", "us", KEY_A, "", false, "a"},
    {"ShiftedLetter", "us", KEY_A, "shift", false, "A"},
    {"Digit", "us", KEY_1, "", false, "1"},
    {"ShiftedDigit", "us", KEY_1, "shift", false, "!"},
    {"Space", "us", KEY_SPACE, "", false, " "},
    {"Escape", "us", KEY_ESC, "", false, "\x1b"},
    {"Enter", "us", KEY_ENTER, "", false, "\r"},
    {"KeypadEnter", "us", KEY_KPENTER, "", false, "\r"},
    {"Backspace", "us", KEY_BACKSPACE, "", false, "\b"},
    {"Tab", "us", KEY_TAB, "", false, "\t"},
    {"CtrlC", "us", KEY_C, "ctrl", false, "\x03"},
    {"Up", "us", KEY_UP, "", false, "\xFFH"},
    {"Down", "us", KEY_DOWN, "", false, "\xFFP"},
    {"Left", "us", KEY_LEFT, "", false, "\xFFK"},
    {"Right", "us", KEY_RIGHT, "", false, "\xFFM"},
    {"Delete", "us", KEY_DELETE, "", false, "\xFFS"},
    {"F1", "us", KEY_F1, "", false, "\xFF;"},
    {"F12", "us", KEY_F12, "", false, "\xFF\x86"},
    {"F4", "us", KEY_F4, "", false, "\xFF>"},
    {"AltF4", "us", KEY_F4, "alt", false, ""},
    {"ShiftAlone", "us", KEY_LEFTSHIFT, "", false, ""},
    {"Keypad8WithoutNumLock", "us", KEY_KP8, "", false, "\xFFH"},
    {"Keypad8WithNumLock", "us", KEY_KP8, "", true, "8"},
    {"Keypad4WithoutNumLock", "us", KEY_KP4, "", false, "\xFFK"},
    {"GermanUmlaut", "de", KEY_APOSTROPHE, "", false, "\xE4"},
    {"GermanCapitalUmlaut", "de", KEY_APOSTROPHE, "shift", false, "\xC4"},
    {"GermanSharpS", "de", KEY_MINUS, "", false, "\xDF"},
    {"GermanYOnTheZKey", "de", KEY_Y, "", false, "z"},
    {"GermanAltGrQIsAt", "de", KEY_Q, "level3", false, "@"},
    {"GermanEuroIsBeyondLatin1", "de", KEY_E, "level3", false, ""},
    {"GermanDegreeSign", "de", KEY_GRAVE, "shift", false, "\xB0"},
};

class KeymapPress : public ::testing::TestWithParam<PressCase> {};

TEST_P(KeymapPress, QueuesTheCodeOfThePress) {
    const PressCase& c = GetParam();
    const CompiledKeymap keymap = compile(c.layout);
    if (keymap.text.empty()) GTEST_SKIP() << no_layout(c.layout);
    TypingKeymap keys;
    ASSERT_TRUE(keys.use_keymap(keymap.text));
    keys.set_modifiers(held_mask(keymap, c.held), 0, c.num_lock ? keymap.num_lock : 0, 0);
    EXPECT_EQ(codes(keys, c.key), c.code);
}

INSTANTIATE_TEST_SUITE_P(, KeymapPress, ::testing::ValuesIn(press_cases),
                         [](const ::testing::TestParamInfo<PressCase>& case_info) {
                             return std::string(case_info.param.name);
                         });

TEST(KeymapKeys, NoKeymapNoCodesAndAKeymapThatDoesNotCompileIsNone) {
    TypingKeymap keys;
    EXPECT_EQ(codes(keys, KEY_A), "");
    EXPECT_FALSE(keys.use_keymap(""));
    EXPECT_FALSE(keys.use_keymap(std::string("\0\0", 2)));
    EXPECT_FALSE(keys.use_keymap("xkb_keymap { this is not a keymap"));
    EXPECT_FALSE(keys.has_keymap());
    // A NUL inside the text is not the end of it: such text is refused, not cut short.
    const CompiledKeymap us = compile("us");
    if (us.text.empty()) GTEST_SKIP() << no_layout("us");
    std::string cut = us.text;
    cut[cut.size() / 2] = '\0';
    EXPECT_FALSE(keys.use_keymap(cut));
    EXPECT_EQ(codes(keys, KEY_A), "");
    // A good keymap after a bad one works; keys beyond any keymap queue nothing.
    ASSERT_TRUE(keys.use_keymap(us.text));
    EXPECT_EQ(codes(keys, KEY_A), "a");
    EXPECT_EQ(codes(keys, 0xFFFFFFFFu), "");
    EXPECT_EQ(codes(keys, 0x10000u), "");
}

TEST(KeymapKeys, DeadAccentsComposeWithTheNextKeyAsOnX11) {
    TypingKeymap keys;
    const CompiledKeymap de = compile("de");
    if (de.text.empty()) GTEST_SKIP() << no_layout("de");
    ASSERT_TRUE(keys.use_keymap(de.text));
    // de: the key left of Backspace is dead_acute, Shift on it dead_grave; the key left of 1
    // is dead_circumflex.
    EXPECT_EQ(codes(keys, KEY_EQUAL), "");
    EXPECT_EQ(codes(keys, KEY_E), "\xE9");  // é
    EXPECT_EQ(codes(keys, KEY_GRAVE), "");
    EXPECT_EQ(codes(keys, KEY_A), "\xE2");  // â
    // No such letter in Latin-1: the accent, then the letter.
    EXPECT_EQ(codes(keys, KEY_GRAVE), "");
    EXPECT_EQ(codes(keys, KEY_X), "^x");
    // Twice: the accent itself. With a space: the accent alone too.
    EXPECT_EQ(codes(keys, KEY_EQUAL), "");
    EXPECT_EQ(codes(keys, KEY_EQUAL), "\xB4");
    EXPECT_EQ(codes(keys, KEY_EQUAL), "");
    EXPECT_EQ(codes(keys, KEY_SPACE), "\xB4");
    // A modifier in between leaves the accent waiting; a key without a character drops it.
    EXPECT_EQ(codes(keys, KEY_EQUAL), "");
    keys.set_modifiers(de.shift, 0, 0, 0);
    EXPECT_EQ(codes(keys, KEY_LEFTSHIFT), "");
    EXPECT_EQ(codes(keys, KEY_E), "\xC9");  // É
    keys.set_modifiers(0, 0, 0, 0);
    EXPECT_EQ(codes(keys, KEY_EQUAL), "");
    EXPECT_EQ(codes(keys, KEY_UP), "\xFFH");
    EXPECT_EQ(codes(keys, KEY_E), "e");
}

TEST(KeymapKeys, LettersRepeatAndModifiersDoNot) {
    TypingKeymap keys;
    const CompiledKeymap us = compile("us");
    if (us.text.empty()) GTEST_SKIP() << no_layout("us");
    ASSERT_TRUE(keys.use_keymap(us.text));
    EXPECT_TRUE(keys.repeats(KEY_A));
    EXPECT_TRUE(keys.repeats(KEY_RIGHT));
    EXPECT_FALSE(keys.repeats(KEY_LEFTSHIFT));
    EXPECT_FALSE(keys.repeats(KEY_LEFTCTRL));
    EXPECT_FALSE(keys.repeats(0xFFFFFFFFu));
}

struct HeldCase {
    std::uint32_t key;
    int scancode;
};

TEST(KeymapKeys, ArrowsAndTheKeypadsArrowsHoldTheSameScancodes) {
    TypingKeymap keys;
    const CompiledKeymap de = compile("de");
    if (de.text.empty()) GTEST_SKIP() << no_layout("de");
    ASSERT_TRUE(keys.use_keymap(de.text));
    const HeldCase cases[] = {
        {KEY_UP, 72},      {KEY_KP8, 72}, {KEY_DOWN, 80},   {KEY_KP2, 80},
        {KEY_LEFT, 75},    {KEY_KP4, 75}, {KEY_RIGHT, 77},  {KEY_KP6, 77},
        {KEY_ESC, 1},      {KEY_A, 30},   {KEY_SPACE, 57},  {KEY_Y, 21},  // where the de Z is
        {KEY_RESERVED, 0}, {0x10000u, 0}, {0xFFFFFFFFu, 0},
    };
    for (const HeldCase& c : cases)
        EXPECT_EQ(keys.held_scancode(c.key), c.scancode) << "evdev " << c.key;
}

// A keymap whose options move Escape, as a compositor sends it for a keyboard set up so
// (sway's `input type:keyboard xkb_options ...`): the keys keep their numbers, the key that
// types Escape queues its code, and each key holds its own place.
struct MovedEscapeCase {
    const char* name;
    const char* options;
    std::string esc_key_code;   // what the key labelled Esc queues now
    std::string caps_key_code;  // what the Caps Lock key queues now
};

void PrintTo(const MovedEscapeCase& c, std::ostream* os) {
    *os << c.name;
}

class MovedEscape : public ::testing::TestWithParam<MovedEscapeCase> {};

TEST_P(MovedEscape, TheKeyThatTypesEscapeQueuesItAndKeysHoldTheirPlaces) {
    const MovedEscapeCase& c = GetParam();
    const CompiledKeymap keymap = compile("us", c.options);
    if (keymap.text.empty()) GTEST_SKIP() << no_layout("us");
    TypingKeymap keys;
    ASSERT_TRUE(keys.use_keymap(keymap.text));
    EXPECT_EQ(codes(keys, KEY_ESC), c.esc_key_code);
    EXPECT_EQ(codes(keys, KEY_CAPSLOCK), c.caps_key_code);
    EXPECT_EQ(keys.held_scancode(KEY_ESC), 1);
    EXPECT_EQ(keys.held_scancode(KEY_CAPSLOCK), 58);
    EXPECT_EQ(keys.held_scancode(KEY_LEFT), 75);
}

INSTANTIATE_TEST_SUITE_P(
    , MovedEscape,
    ::testing::Values(MovedEscapeCase{"SwapEscape", "caps:swapescape", "", "\x1b"},
                      MovedEscapeCase{"CapsIsAlsoEscape", "caps:escape", "\x1b", "\x1b"},
                      MovedEscapeCase{"NoOptions", "", "\x1b", ""}),
    [](const ::testing::TestParamInfo<MovedEscapeCase>& case_info) {
        return std::string(case_info.param.name);
    });

// A keymap of a virtual keyboard's own making, as wtype sends: each keysym it types on a key
// numbered from 1 up, so that key 1 types Right. Written as such a client writes it.
std::string virtual_keyboard_keymap() {
    const char* source = R"xkb(xkb_keymap {
xkb_keycodes "(unnamed)" { minimum = 8; maximum = 14;
  <K1> = 9; <K2> = 10; <K3> = 11; <K4> = 12; <K5> = 13; <K6> = 14; };
xkb_types "(unnamed)" { include "complete" };
xkb_compatibility "(unnamed)" { include "complete" };
xkb_symbols "(unnamed)" {
  key <K1> {[Right]}; key <K2> {[Escape]}; key <K3> {[adiaeresis]};
  key <K4> {[KP_Up]}; key <K5> {[A]}; key <K6> {[F1]}; };
};)xkb";
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    xkb_keymap* keymap = xkb_keymap_new_from_string(context, source, XKB_KEYMAP_FORMAT_TEXT_V1,
                                                    XKB_KEYMAP_COMPILE_NO_FLAGS);
    std::string text;
    if (keymap != nullptr) {
        // The compositor hands it on as it compiled it: whole, with nothing left to include.
        char* whole = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
        text = whole;
        std::free(whole);
        xkb_keymap_unref(keymap);
    }
    xkb_context_unref(context);
    return text;
}

TEST(KeymapKeys, AVirtualKeyboardsOwnKeymapIsReadByTheKeysymsItsKeysType) {
    TypingKeymap keys;
    const std::string keymap = virtual_keyboard_keymap();
    if (keymap.empty())
        GTEST_SKIP() << "this system's xkb data has no \"complete\" types to include";
    ASSERT_TRUE(keys.use_keymap(keymap));
    // Key 1 is Right here, not Escape: it holds Right and queues Right's code.
    EXPECT_EQ(keys.held_scancode(1), 77);
    EXPECT_EQ(codes(keys, 1), "\xFFM");
    EXPECT_EQ(keys.held_scancode(2), 1);
    EXPECT_EQ(codes(keys, 2), "\x1b");
    // A character no PC key types unshifted holds nothing and still queues its byte.
    EXPECT_EQ(keys.held_scancode(3), 0);
    EXPECT_EQ(codes(keys, 3), "\xE4");
    EXPECT_EQ(keys.held_scancode(4), 72);
    EXPECT_EQ(keys.held_scancode(5), 30);
    EXPECT_EQ(codes(keys, 5), "A");
    EXPECT_EQ(codes(keys, 6), "\xFF;");
    // Beyond its keys: nothing.
    EXPECT_EQ(keys.held_scancode(30), 0);
    EXPECT_EQ(codes(keys, 30), "");
}

}  // namespace
