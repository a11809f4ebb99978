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
        if (code == 84 || code == 85) continue;  // unused; Zenkaku/Hankaku has no set-1 byte here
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

TEST(EvdevKeys, CodesOutsideTheTableHaveNoKey) {
    for (const int code : {-1, 0, 84, 195, 255, 100000})
        EXPECT_EQ(gfx::usb_usage_from_evdev(code), 0) << code;
    EXPECT_EQ(gfx::evdev_from_x_keycode(80), 72);  // an X server's keypad 8
}

}  // namespace
