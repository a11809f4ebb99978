#pragma once

// Key events into the facility's terms: the set-1 scancode a key holds, and what a press types
// through the keyboard's layout (XLookupString); the link queues its code.

#include <X11/Xlib.h>

#include <array>

#include "gfx/keys/typed_key.h"
#include "gfx/screen.h"

namespace gfx {

// The set-1 scancode of an X keycode (through its evdev number), or 0.
int set1_from_x_keycode(unsigned int keycode);

// The Latin-1 character a keysym types, or 0 (keys without a character, other scripts).
int latin1_from_keysym(unsigned long keysym);

// What a press or auto-repeat types, through the keyboard's map as it is now (a layout, its
// options, an xmodmap): the link names the key by that keysym, not by its keycode.
TypedKey typed_key(XKeyEvent& event);

// Whether the window holds the keyboard focus after a FocusIn or FocusOut of its own, given
// whether it held it before: itself or through a descendant, but not when keys reach it only
// because the pointer is over it while the focus is on the root (detail NotifyPointer).
bool holds_focus_after(const XFocusChangeEvent& event, bool held_before);

// Marks as held the keys down in a KeymapNotify's vector (bit n: keycode n).
void hold_keys_in_keymap(const XKeymapEvent& keymap, std::array<bool, scancode_count>& held);

}  // namespace gfx
