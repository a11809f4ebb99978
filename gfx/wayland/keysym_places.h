#pragma once

// Where a key sits on a PC keyboard (its evdev number), told from the keysym it types. Wayland
// numbers keys as the compositor's keymap does, and most keymaps follow the kernel's numbering,
// so the number names the key. A virtual keyboard (wtype, an on-screen or remote keyboard) sends
// a keymap of its own instead, where key 1 may type Right: there only the keysym says which key
// was meant.

#include <cstdint>

namespace gfx {

// The evdev number of the key that types `keysym` unshifted on a US PC keyboard (letters in
// either case), or 0 for a keysym no such key types.
int evdev_from_keysym(std::uint32_t keysym);

}  // namespace gfx
