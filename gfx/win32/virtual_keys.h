#pragma once

// Windows' virtual-key codes in the facility's key languages: the set-1 scancode a held key
// answers to, and the code a key press queues. Pure tables, no window calls.
//
// By the time a virtual key reaches us, Windows has already applied NumLock: keypad 8 is
// VK_NUMPAD8 while NumLock is on (it types '8') and VK_UP while it is off, so the arrows and the
// keypad's 8/2/4/6 come out alike either way.

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace gfx {

// The USB HID keyboard usage of a virtual key, or 0 for one the tables do not know (mouse
// buttons, media keys). The generic Shift, Ctrl and Alt count as the left ones.
int usb_usage_from_virtual_key(int virtual_key);

// The set-1 scancode (gfx/keys/set1_scancodes.h) a virtual key answers to, or 0.
int set1_from_virtual_key(int virtual_key);

// Every key GetKeyboardState reports down (bit 7 of its byte), as held set-1 scancodes; the
// rest of `held` is cleared. The generic Shift, Ctrl and Alt entries, which Windows sets beside
// the left or right one, are left to those.
void held_from_keyboard_state(std::span<const std::uint8_t, 256> state,
                              std::array<bool, 128>& held);

// What a key-down message (WM_KEYDOWN, WM_SYSKEYDOWN) queues: 255 and the key's extended code
// for a key without a character (the arrows, F1-F12, Home...), "" for every other key, whose
// code arrives as a character message. Alt+F4 queues nothing.
std::string code_for_virtual_key(int virtual_key, bool alt);

// What a character message (WM_CHAR) queues: its one byte for characters 1-255 (Escape 27,
// Enter 13, Ctrl+A 1, Latin-1 text), "" for the rest (halves of surrogate pairs, characters
// beyond Latin-1), which the key queue cannot hold.
std::string code_for_character(unsigned int utf16_unit);

// What a console input record of a key press queues: the byte of its character when it has one
// in 1-255, else what the key queues by itself, its control character included (Escape 27,
// Enter 13, Tab 9, Backspace 8): a console on a Unix terminal under Wine leaves those without a
// character. Alt+F4 queues nothing.
std::string code_for_console_key(int virtual_key, unsigned int character, bool alt);

}  // namespace gfx
