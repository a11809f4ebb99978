// evdev key codes through the USB usage table to set-1: the kernel numbered its keys after the
// PC's set-1 make codes, so the main block must come out as its own number, and the E0 block as
// the byte after E0.

#include "gfx/keys/evdev_keys.h"

#include <gtest/gtest.h>

#include "gfx/keys/set1_scancodes.h"

namespace {

int set1_of_evdev(int code) {
    return gfx::set1_from_usb_usage(gfx::usb_usage_from_evdev(code));
}

TEST(EvdevKeys, TheMainBlockIsItsOwnSet1Code) {
    for (int code = 1; code <= 88; ++code) {
        if (code == 84 || code == 85) continue;  // unused; Zenkaku/Hankaku's byte is 76 (below)
        EXPECT_EQ(set1_of_evdev(code), code) << "evdev " << code;
    }
}

struct ExtendedCase {
    int evdev;
    int set1;
};

TEST(EvdevKeys, TheExtendedBlockIsTheByteAfterE0) {
    const ExtendedCase cases[] = {
        {96, 28},  {97, 29},  {98, 53},  {100, 56}, {102, 71}, {103, 72},
        {104, 73}, {105, 75}, {106, 77}, {107, 79}, {108, 80}, {109, 81},
        {110, 82}, {111, 83}, {125, 91}, {126, 92}, {127, 93},
    };
    for (const ExtendedCase& c : cases)
        EXPECT_EQ(set1_of_evdev(c.evdev), c.set1) << "evdev " << c.evdev;
}

// The keys of Japanese and Brazilian keyboards and Power, numbered as the kernel's
// input-event-codes.h numbers them, against the published set-1 make codes of the USB usages the
// kernel's HID driver gives those numbers.
TEST(EvdevKeys, NationalKeysAndPowerGiveThePublishedCodes) {
    const struct {
        const char* key;
        int evdev;
        int set1;
    } cases[] = {
        {"KEY_ZENKAKUHANKAKU (Lang 5)", 85, 0x76}, {"KEY_RO (Intl 1)", 89, 0x73},
        {"KEY_KATAKANA (Lang 3)", 90, 0x78},       {"KEY_HIRAGANA (Lang 4)", 91, 0x77},
        {"KEY_HENKAN (Intl 4)", 92, 0x79},         {"KEY_KATAKANAHIRAGANA (Intl 2)", 93, 0x70},
        {"KEY_MUHENKAN (Intl 5)", 94, 0x7B},       {"KEY_KPJPCOMMA (Intl 6)", 95, 0x5C},
        {"KEY_POWER (E0 5E)", 116, 0x5E},          {"KEY_KPCOMMA", 121, 0x7E},
        {"KEY_YEN (Intl 3)", 124, 0x7D},
    };
    for (const auto& c : cases)
        EXPECT_EQ(set1_of_evdev(c.evdev), c.set1) << c.key;
}

TEST(EvdevKeys, CodesOutsideTheTableHaveNoKey) {
    for (const int code : {-1, 0, 84, 195, 255, 100000})
        EXPECT_EQ(gfx::usb_usage_from_evdev(code), 0) << code;
    EXPECT_EQ(gfx::evdev_from_x_keycode(80), 72);  // an X server's keypad 8
}

}  // namespace
