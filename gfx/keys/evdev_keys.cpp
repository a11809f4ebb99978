#include "gfx/keys/evdev_keys.h"

#include <array>
#include <cstdint>

namespace gfx {
namespace {

struct Mapping {
    std::uint8_t evdev;
    std::uint8_t usage;
};

// evdev key code -> USB HID usage, in evdev order (KEY_ESC = 1 ...).
constexpr Mapping mappings[] = {
    {1, 41},
    {2, 30},
    {3, 31},
    {4, 32},
    {5, 33},
    {6, 34},  // Esc 1-5
    {7, 35},
    {8, 36},
    {9, 37},
    {10, 38},
    {11, 39},  // 6-0
    {12, 45},
    {13, 46},
    {14, 42},
    {15, 43},  // - = Bksp Tab
    {16, 20},
    {17, 26},
    {18, 8},
    {19, 21},
    {20, 23},
    {21, 28},  // Q W E R T Y
    {22, 24},
    {23, 12},
    {24, 18},
    {25, 19},
    {26, 47},
    {27, 48},  // U I O P [ ]
    {28, 40},
    {29, 224},  // Enter LCtrl
    {30, 4},
    {31, 22},
    {32, 7},
    {33, 9},
    {34, 10},
    {35, 11},  // A S D F G H
    {36, 13},
    {37, 14},
    {38, 15},
    {39, 51},
    {40, 52},
    {41, 53},  // J K L ; ' `
    {42, 225},
    {43, 49},  // LShift backslash
    {44, 29},
    {45, 27},
    {46, 6},
    {47, 25},
    {48, 5},
    {49, 17},  // Z X C V B N
    {50, 16},
    {51, 54},
    {52, 55},
    {53, 56},
    {54, 229},  // M , . / RShift
    {55, 85},
    {56, 226},
    {57, 44},
    {58, 57},  // KP* LAlt Spc Caps
    {59, 58},
    {60, 59},
    {61, 60},
    {62, 61},
    {63, 62},  // F1-F5
    {64, 63},
    {65, 64},
    {66, 65},
    {67, 66},
    {68, 67},  // F6-F10
    {69, 83},
    {70, 71},  // NumLk ScrLk
    {71, 95},
    {72, 96},
    {73, 97},
    {74, 86},  // KP7 KP8 KP9 KP-
    {75, 92},
    {76, 93},
    {77, 94},
    {78, 87},  // KP4 KP5 KP6 KP+
    {79, 89},
    {80, 90},
    {81, 91},
    {82, 98},
    {83, 99},  // KP1-3 KP0 KP.
    {85, 148},
    {86, 100},
    {87, 68},
    {88, 69},  // Zenkaku 102nd F11 F12
    {89, 135},
    {90, 146},
    {91, 147},
    {92, 138},
    {93, 136},
    {94, 139},  // Ro .. Muhenkan
    {95, 140},
    {96, 88},
    {97, 228},
    {98, 84},
    {99, 70},
    {100, 230},  // KPJPComma KPEnter
                 // RCtrl KP/ SysRq RAlt
    {102, 74},
    {103, 82},
    {104, 75},
    {105, 80},
    {106, 79},  // Home Up PgUp L R
    {107, 77},
    {108, 81},
    {109, 78},
    {110, 73},
    {111, 76},  // End Dn PgDn Ins Del
    {113, 127},
    {114, 129},
    {115, 128},
    {116, 102},
    {117, 103},  // Mute Vol- Vol+
                 // Power KP=
    {119, 72},
    {121, 133},
    {122, 144},
    {123, 145},
    {124, 137},  // Pause KP, Hangeul
                 // Hanja Yen
    {125, 227},
    {126, 231},
    {127, 101},  // LMeta RMeta Menu
    {183, 104},
    {184, 105},
    {185, 106},
    {186, 107},
    {187, 108},
    {188, 109},  // F13-F18
    {189, 110},
    {190, 111},
    {191, 112},
    {192, 113},
    {193, 114},
    {194, 115},  // F19-F24
};

constexpr int last_evdev_code = 194;

constexpr std::array<std::uint8_t, last_evdev_code + 1> make_table() {
    std::array<std::uint8_t, last_evdev_code + 1> table{};
    for (const Mapping& m : mappings)
        table[m.evdev] = m.usage;
    return table;
}

constexpr auto table = make_table();

}  // namespace

int usb_usage_from_evdev(int evdev_code) {
    if (evdev_code < 0 || evdev_code > last_evdev_code) return 0;
    return table[static_cast<std::size_t>(evdev_code)];
}

}  // namespace gfx
