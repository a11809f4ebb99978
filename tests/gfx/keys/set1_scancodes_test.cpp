// The set-1 table, checked usage by usage against the published USB HID usage to PC set-1
// translation (Microsoft's "USB HID to PS/2 Scan Code Translation Table", keyboard page 07),
// written down below as that table prints each key's set-1 make code, not against the table
// itself.

#include "gfx/keys/set1_scancodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>

namespace {

struct PublishedKey {
    int usage;
    const char* key;
    const char* make;  // set-1 make code, hex bytes; "" where the table has none or UNASSIGNED
};

// Every usage of the keyboard page the published table lists with a make code; a usage absent
// here has none.
constexpr PublishedKey published[] = {
    {0x01, "Overrun Error", "FF"},
    {0x02, "POST Fail", "FC"},
    {0x04, "a", "1E"},
    {0x05, "b", "30"},
    {0x06, "c", "2E"},
    {0x07, "d", "20"},
    {0x08, "e", "12"},
    {0x09, "f", "21"},
    {0x0A, "g", "22"},
    {0x0B, "h", "23"},
    {0x0C, "i", "17"},
    {0x0D, "j", "24"},
    {0x0E, "k", "25"},
    {0x0F, "l", "26"},
    {0x10, "m", "32"},
    {0x11, "n", "31"},
    {0x12, "o", "18"},
    {0x13, "p", "19"},
    {0x14, "q", "10"},
    {0x15, "r", "13"},
    {0x16, "s", "1F"},
    {0x17, "t", "14"},
    {0x18, "u", "16"},
    {0x19, "v", "2F"},
    {0x1A, "w", "11"},
    {0x1B, "x", "2D"},
    {0x1C, "y", "15"},
    {0x1D, "z", "2C"},
    {0x1E, "1", "02"},
    {0x1F, "2", "03"},
    {0x20, "3", "04"},
    {0x21, "4", "05"},
    {0x22, "5", "06"},
    {0x23, "6", "07"},
    {0x24, "7", "08"},
    {0x25, "8", "09"},
    {0x26, "9", "0A"},
    {0x27, "0", "0B"},
    {0x28, "Return", "1C"},
    {0x29, "Escape", "01"},
    {0x2A, "Backspace", "0E"},
    {0x2B, "Tab", "0F"},
    {0x2C, "Space", "39"},
    {0x2D, "- _", "0C"},
    {0x2E, "= +", "0D"},
    {0x2F, "[ {", "1A"},
    {0x30, "] }", "1B"},
    {0x31, "\\ |", "2B"},
    {0x32, "Europe 1", "2B"},
    {0x33, "; :", "27"},
    {0x34, "' \"", "28"},
    {0x35, "` ~", "29"},
    {0x36, ", <", "33"},
    {0x37, ". >", "34"},
    {0x38, "/ ?", "35"},
    {0x39, "Caps Lock", "3A"},
    {0x3A, "F1", "3B"},
    {0x3B, "F2", "3C"},
    {0x3C, "F3", "3D"},
    {0x3D, "F4", "3E"},
    {0x3E, "F5", "3F"},
    {0x3F, "F6", "40"},
    {0x40, "F7", "41"},
    {0x41, "F8", "42"},
    {0x42, "F9", "43"},
    {0x43, "F10", "44"},
    {0x44, "F11", "57"},
    {0x45, "F12", "58"},
    {0x46, "Print Screen", "E0 2A E0 37"},
    {0x47, "Scroll Lock", "46"},
    {0x48, "Pause", "E1 1D 45 E1 9D C5"},
    {0x49, "Insert", "E0 52"},
    {0x4A, "Home", "E0 47"},
    {0x4B, "Page Up", "E0 49"},
    {0x4C, "Delete", "E0 53"},
    {0x4D, "End", "E0 4F"},
    {0x4E, "Page Down", "E0 51"},
    {0x4F, "Right Arrow", "E0 4D"},
    {0x50, "Left Arrow", "E0 4B"},
    {0x51, "Down Arrow", "E0 50"},
    {0x52, "Up Arrow", "E0 48"},
    {0x53, "Num Lock", "45"},
    {0x54, "Keypad /", "E0 35"},
    {0x55, "Keypad *", "37"},
    {0x56, "Keypad -", "4A"},
    {0x57, "Keypad +", "4E"},
    {0x58, "Keypad Enter", "E0 1C"},
    {0x59, "Keypad 1 End", "4F"},
    {0x5A, "Keypad 2 Down", "50"},
    {0x5B, "Keypad 3 PageDn", "51"},
    {0x5C, "Keypad 4 Left", "4B"},
    {0x5D, "Keypad 5", "4C"},
    {0x5E, "Keypad 6 Right", "4D"},
    {0x5F, "Keypad 7 Home", "47"},
    {0x60, "Keypad 8 Up", "48"},
    {0x61, "Keypad 9 PageUp", "49"},
    {0x62, "Keypad 0 Insert", "52"},
    {0x63, "Keypad . Delete", "53"},
    {0x64, "Europe 2", "56"},
    {0x65, "App", "E0 5D"},
    {0x66, "Keyboard Power", "E0 5E"},
    {0x67, "Keypad =", "59"},
    {0x68, "F13", "64"},
    {0x69, "F14", "65"},
    {0x6A, "F15", "66"},
    {0x6B, "F16", "67"},
    {0x6C, "F17", "68"},
    {0x6D, "F18", "69"},
    {0x6E, "F19", "6A"},
    {0x6F, "F20", "6B"},
    {0x70, "F21", "6C"},
    {0x71, "F22", "6D"},
    {0x72, "F23", "6E"},
    {0x73, "F24", "76"},
    {0x85, "Keypad , (Brazilian Keypad .)", "7E"},
    {0x87, "Keyboard Intl 1 (Ro)", "73"},
    {0x88, "Keyboard Intl 2 (Katakana/Hiragana)", "70"},
    {0x89, "Keyboard Intl 3 (Yen)", "7D"},
    {0x8A, "Keyboard Intl 4 (Henkan)", "79"},
    {0x8B, "Keyboard Intl 5 (Muhenkan)", "7B"},
    {0x8C, "Keyboard Intl 6 (PC9800 Keypad ,)", "5C"},
    {0x90, "Keyboard Lang 1 (Hanguel/English)", "F2"},
    {0x91, "Keyboard Lang 2 (Hanja)", "F1"},
    {0x92, "Keyboard Lang 3 (Katakana)", "78"},
    {0x93, "Keyboard Lang 4 (Hiragana)", "77"},
    {0x94, "Keyboard Lang 5 (Zenkaku/Hankaku)", "76"},
    {0xE0, "Left Control", "1D"},
    {0xE1, "Left Shift", "2A"},
    {0xE2, "Left Alt", "38"},
    {0xE3, "Left GUI", "E0 5B"},
    {0xE4, "Right Control", "E0 1D"},
    {0xE5, "Right Shift", "36"},
    {0xE6, "Right Alt", "E0 38"},
    {0xE7, "Right GUI", "E0 5C"},
};

// The code a program asks is_key_down for: the make code's last byte that is not a release
// (below 0x80), so the byte after E0 for the extended keys, 0 when there is none.
int asked_for(const std::string& make) {
    std::istringstream bytes(make);
    int code = 0;
    for (std::string byte; bytes >> byte;) {
        const int value = static_cast<int>(std::strtol(byte.c_str(), nullptr, 16));
        if (value < 0x80) code = value;
    }
    return code;
}

TEST(Set1Table, EveryUsageGivesThePublishedCode) {
    for (int usage = -1; usage <= 0x100; ++usage) {
        const auto row = std::find_if(std::begin(published), std::end(published),
                                      [usage](const PublishedKey& k) { return k.usage == usage; });
        const bool listed = row != std::end(published);
        const int want = listed ? asked_for(row->make) : 0;
        const char* key = listed ? row->key : "no key";
        EXPECT_EQ(gfx::set1_from_usb_usage(usage), want)
            << key << " (usage 0x" << std::hex << usage << ", make " << (listed ? row->make : "")
            << ")";
    }
    EXPECT_EQ(gfx::set1_from_usb_usage(100000), 0);
    EXPECT_EQ(gfx::set1_from_usb_usage(-100000), 0);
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
