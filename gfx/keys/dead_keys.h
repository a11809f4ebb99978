#pragma once

// Dead keys composed by the facility itself, for Latin-1 results only: the key queue holds
// Latin-1, and an input method would cost start time and memory for characters it cannot hold.
// Keys are named by their keysyms (X11's, which xkbcommon shares).

namespace gfx {

// Whether `keysym` is one of the dead accents composed here.
bool is_dead_keysym(unsigned long keysym);

// The Latin-1 character of `dead_keysym`'s accent on `base` (a Latin-1 character), or 0 when
// they do not combine. With a space, the accent alone.
int compose_dead_key(unsigned long dead_keysym, int base);

// The accent alone as a Latin-1 character (dead_acute: U+00B4), or 0.
int dead_key_accent(unsigned long dead_keysym);

}  // namespace gfx
