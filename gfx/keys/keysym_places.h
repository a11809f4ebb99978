#pragma once

// Where a key sits on a PC keyboard (its evdev number), told from the keysym it types. What a
// key types is what it is: under caps:swapescape the Caps Lock key is Escape, after an xmodmap
// move the key that types `a` is the A key, and a virtual keyboard (wtype, an on-screen or
// remote keyboard) numbers its keys as it likes, so that its key 1 may type Right. Keysyms are
// X's numbers, which xkbcommon shares.

namespace gfx {

// The evdev number of the key that types `keysym` on a US PC keyboard (letters in either case;
// Shift+Tab's ISO_Left_Tab is Tab; the keypad's keys by both of their keysyms), or 0 for a
// keysym no such key types.
int evdev_from_keysym(unsigned long keysym);

}  // namespace gfx
