#pragma once

// The PC set-1 scancode of a key, from its USB HID keyboard usage (usage page 7). The window
// backends map their key numbers (evdev's) to these usages and look them up here; is_key_down
// speaks set-1 because that is what the facility's programs were written against.

namespace gfx {

// The low byte of the key's set-1 make code (extended keys answer to it too: the arrow block
// and the keypad's 8/2/4/6 are both Up/Down/Left/Right), or 0 for a key with none in 1-127.
int set1_from_usb_usage(int usage);

// Largest usage that has a set-1 code; the table stops there.
inline constexpr int last_mapped_usb_usage = 231;

// Set-1 scancodes by key name, for is_key_down. The arrow block and the keypad's 8/2/4/6
// answer to the same four codes; the full list of keys is the table in set1_scancodes.cpp.
namespace set1 {
inline constexpr int escape = 1;
inline constexpr int enter = 28;
inline constexpr int left_ctrl = 29;
inline constexpr int left_shift = 42;
inline constexpr int left_alt = 56;
inline constexpr int space = 57;
inline constexpr int up = 72;
inline constexpr int left = 75;
inline constexpr int right = 77;
inline constexpr int down = 80;
}  // namespace set1

}  // namespace gfx
