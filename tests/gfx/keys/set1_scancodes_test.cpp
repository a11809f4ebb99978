// The set-1 table, checked against the USB HID usage numbers (HID Usage Tables, keyboard page)
// and the PC set-1 make codes, not against the table itself.

#include "gfx/keys/set1_scancodes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Set1Case {
    const char* key;
    int usage;
    int set1;
};

class Set1Table : public ::testing::TestWithParam<Set1Case> {};

TEST_P(Set1Table, MapsTheKey) {
    const Set1Case c = GetParam();
    EXPECT_EQ(gfx::set1_from_usb_usage(c.usage), c.set1) << c.key << " (usage " << c.usage << ")";
}

INSTANTIATE_TEST_SUITE_P(
    , Set1Table,
    ::testing::Values(
        Set1Case{"letter_a", 4, 30}, Set1Case{"letter_l", 15, 38}, Set1Case{"letter_m", 16, 50},
        Set1Case{"letter_p", 19, 25}, Set1Case{"letter_q", 20, 16}, Set1Case{"letter_z", 29, 44},
        Set1Case{"digit_1", 30, 2}, Set1Case{"digit_9", 38, 10}, Set1Case{"digit_0", 39, 11},
        Set1Case{"enter", 40, 28}, Set1Case{"escape", 41, 1}, Set1Case{"backspace", 42, 14},
        Set1Case{"tab", 43, 15}, Set1Case{"space", 44, 57}, Set1Case{"f1", 58, 59},
        Set1Case{"f10", 67, 68}, Set1Case{"f11", 68, 87}, Set1Case{"f12", 69, 88},
        Set1Case{"insert", 73, 82}, Set1Case{"home", 74, 71}, Set1Case{"page_up", 75, 73},
        Set1Case{"delete", 76, 83}, Set1Case{"end", 77, 79}, Set1Case{"page_down", 78, 81},
        Set1Case{"right", 79, 77}, Set1Case{"left", 80, 75}, Set1Case{"down", 81, 80},
        Set1Case{"up", 82, 72}, Set1Case{"keypad_1_end", 89, 79}, Set1Case{"keypad_2_down", 90, 80},
        Set1Case{"keypad_3_page_down", 91, 81}, Set1Case{"keypad_4_left", 92, 75},
        Set1Case{"keypad_6_right", 94, 77}, Set1Case{"keypad_7_home", 95, 71},
        Set1Case{"keypad_8_up", 96, 72}, Set1Case{"keypad_9_page_up", 97, 73},
        Set1Case{"keypad_0_insert", 98, 82}, Set1Case{"keypad_point_delete", 99, 83},
        Set1Case{"keypad_enter", 88, 28}, Set1Case{"left_ctrl", 224, 29},
        Set1Case{"left_shift", 225, 42}, Set1Case{"left_alt", 226, 56},
        Set1Case{"right_ctrl", 228, 29}, Set1Case{"right_shift", 229, 54},
        Set1Case{"right_alt", 230, 56}, Set1Case{"none", 0, 0}, Set1Case{"negative", -1, 0},
        Set1Case{"mute", 127, 0}, Set1Case{"past_the_table", 232, 0},
        Set1Case{"far_past", 100000, 0}),
    [](const auto& param_info) { return std::string(param_info.param.key); });

// On the table's fixture, so the whole suite shares one name and one gtest filter.
TEST_F(Set1Table, EveryCodeIsAScancodeTheFacilityCanReport) {
    for (int usage = 0; usage <= gfx::last_mapped_usb_usage; ++usage) {
        const int set1 = gfx::set1_from_usb_usage(usage);
        EXPECT_TRUE(set1 >= 0 && set1 < 128) << "usage " << usage << " -> " << set1;
    }
}

// The names a program steers by are the codes the window backend reports for those keys,
// from either the arrow block or the keypad.
TEST(Set1Names, AreTheCodesTheTableGivesTheirKeys) {
    const struct {
        const char* key;
        int named;
        int usage;
    } keys[] = {
        {"Escape", gfx::set1::escape, 41},
        {"Enter", gfx::set1::enter, 40},
        {"Left Ctrl", gfx::set1::left_ctrl, 224},
        {"Left Shift", gfx::set1::left_shift, 225},
        {"Left Alt", gfx::set1::left_alt, 226},
        {"Space", gfx::set1::space, 44},
        {"Up", gfx::set1::up, 82},
        {"KP8", gfx::set1::up, 96},
        {"Down", gfx::set1::down, 81},
        {"KP2", gfx::set1::down, 90},
        {"Left", gfx::set1::left, 80},
        {"KP4", gfx::set1::left, 92},
        {"Right", gfx::set1::right, 79},
        {"KP6", gfx::set1::right, 94},
    };
    for (const auto& k : keys) {
        EXPECT_EQ(gfx::set1_from_usb_usage(k.usage), k.named) << k.key;
    }
}

}  // namespace
