#include "gfx/keys/keysym_places.h"

namespace gfx {
namespace {

struct Place {
    unsigned long keysym;
    int evdev;
};

// Keysyms other than letters, digits and F1-F10, and the key that types each (keysym: key).
constexpr Place places[] = {
    {0xFF1B, 1},    // Escape: Esc
    {0x002D, 12},   // minus: -
    {0x003D, 13},   // equal: =
    {0xFF08, 14},   // BackSpace: Backspace
    {0xFF09, 15},   // Tab: Tab
    {0xFE20, 15},   // ISO_Left_Tab: Tab
    {0x005B, 26},   // bracketleft: [
    {0x005D, 27},   // bracketright: ]
    {0xFF0D, 28},   // Return: Enter
    {0xFFE3, 29},   // Control_L: left Ctrl
    {0x003B, 39},   // semicolon: ;
    {0x0027, 40},   // apostrophe: '
    {0x0060, 41},   // grave: `
    {0xFFE1, 42},   // Shift_L: left Shift
    {0x005C, 43},   // backslash: Backslash
    {0x002C, 51},   // comma: ,
    {0x002E, 52},   // period: .
    {0x002F, 53},   // slash: /
    {0xFFE2, 54},   // Shift_R: right Shift
    {0xFFAA, 55},   // KP_Multiply: keypad *
    {0xFFE9, 56},   // Alt_L: left Alt
    {0x0020, 57},   // space: Space
    {0xFFE5, 58},   // Caps_Lock: Caps Lock
    {0xFF7F, 69},   // Num_Lock: Num Lock
    {0xFF14, 70},   // Scroll_Lock: Scroll Lock
    {0xFF95, 71},   // KP_Home: keypad 7
    {0xFFB7, 71},   // KP_7: keypad 7
    {0xFF97, 72},   // KP_Up: keypad 8
    {0xFFB8, 72},   // KP_8: keypad 8
    {0xFF9A, 73},   // KP_Prior: keypad 9
    {0xFFB9, 73},   // KP_9: keypad 9
    {0xFFAD, 74},   // KP_Subtract: keypad -
    {0xFF96, 75},   // KP_Left: keypad 4
    {0xFFB4, 75},   // KP_4: keypad 4
    {0xFF9D, 76},   // KP_Begin: keypad 5
    {0xFFB5, 76},   // KP_5: keypad 5
    {0xFF98, 77},   // KP_Right: keypad 6
    {0xFFB6, 77},   // KP_6: keypad 6
    {0xFFAB, 78},   // KP_Add: keypad +
    {0xFF9C, 79},   // KP_End: keypad 1
    {0xFFB1, 79},   // KP_1: keypad 1
    {0xFF99, 80},   // KP_Down: keypad 2
    {0xFFB2, 80},   // KP_2: keypad 2
    {0xFF9B, 81},   // KP_Next: keypad 3
    {0xFFB3, 81},   // KP_3: keypad 3
    {0xFF9E, 82},   // KP_Insert: keypad 0
    {0xFFB0, 82},   // KP_0: keypad 0
    {0xFF9F, 83},   // KP_Delete: keypad .
    {0xFFAE, 83},   // KP_Decimal: keypad .
    {0xFF8D, 96},   // KP_Enter: keypad Enter
    {0xFFE4, 97},   // Control_R: right Ctrl
    {0xFFAF, 98},   // KP_Divide: keypad /
    {0xFFEA, 100},  // Alt_R: right Alt (AltGr)
    {0xFF50, 102},  // Home: Home
    {0xFF52, 103},  // Up: Up
    {0xFF55, 104},  // Prior: Page Up
    {0xFF51, 105},  // Left: Left
    {0xFF53, 106},  // Right: Right
    {0xFF57, 107},  // End: End
    {0xFF54, 108},  // Down: Down
    {0xFF56, 109},  // Next: Page Down
    {0xFF63, 110},  // Insert: Insert
    {0xFFFF, 111},  // Delete: Delete
    {0xFFC8, 87},   // F11: F11
    {0xFFC9, 88},   // F12: F12
    {0xFFEB, 125},  // Super_L: left Super
    {0xFFEC, 126},  // Super_R: right Super
    {0xFF67, 127},  // Menu: Menu
};

// The letter rows, left to right, and the digit row from 1 to 0, from the evdev number of
// their first key on.
constexpr char top_row[] = "qwertyuiop";  // from Q, 16
constexpr char home_row[] = "asdfghjkl";  // from A, 30
constexpr char bottom_row[] = "zxcvbnm";  // from Z, 44
constexpr char digits[] = "1234567890";   // from 1, 2
constexpr int evdev_q = 16, evdev_a = 30, evdev_z = 44, evdev_1 = 2, evdev_f1 = 59;
constexpr unsigned long keysym_f1 = 0xFFBE, keysym_f10 = 0xFFC7;

int index_in(const char* row, unsigned long keysym) {
    for (int i = 0; row[i] != '\0'; ++i)
        if (static_cast<unsigned long>(row[i]) == keysym) return i;
    return -1;
}

}  // namespace

int evdev_from_keysym(unsigned long keysym) {
    // Capitals are the same keys: Latin capitals' keysyms sit 32 below their small letters'.
    const unsigned long small = keysym >= 'A' && keysym <= 'Z' ? keysym + ('a' - 'A') : keysym;
    if (int i = index_in(top_row, small); i >= 0) return evdev_q + i;
    if (int i = index_in(home_row, small); i >= 0) return evdev_a + i;
    if (int i = index_in(bottom_row, small); i >= 0) return evdev_z + i;
    if (int i = index_in(digits, small); i >= 0) return evdev_1 + i;
    if (keysym >= keysym_f1 && keysym <= keysym_f10)
        return evdev_f1 + static_cast<int>(keysym - keysym_f1);
    for (const Place& place : places)
        if (place.keysym == keysym) return place.evdev;
    return 0;
}

}  // namespace gfx
