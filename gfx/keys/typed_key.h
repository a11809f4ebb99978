#pragma once

// What a key press types into the key queue, decided once for every window system that hands
// over keysyms (X11, Wayland): the code of the key its keysym names (Escape, the arrows,
// Ctrl+letter), else the Latin-1 character the layout gives it, with a dead accent before it
// composed where Latin-1 has the result. Keys are named by their keysyms (X11's, which
// xkbcommon shares): the queue holds what a key types under the keymap and its options now,
// whichever key it is (caps:swapescape's Caps Lock types Escape), while held keys stay the
// keys' places.

#include "gfx/keys/key_codes.h"
#include "gfx/keys/key_queue.h"

namespace gfx {

struct TypedKey {
    // Ctrl and Alt, and the character the key types unshifted (for Ctrl+letter). Which key it
    // counts as, and NumLock's say on the keypad, come from the keysym (DeadKeys::type sets
    // them): its usage and num_lock are not read.
    PressedKey press;
    unsigned long keysym = 0;  // what the layout makes of it now (shift level, group)
    char32_t character = 0;    // the character it types, or 0 for none
    bool modifier = false;     // Shift, Ctrl and the like: they type nothing
};

// A dead accent waiting for the key after it.
class DeadKeys {
  public:
    // Queues the codes of one press or auto-repeat: none, one, or two when a dead accent does
    // not combine with the character after it (the accent alone first).
    void type(const TypedKey& key, KeyQueue& queue);
    // Forgets an accent waiting for its letter (the keyboard went elsewhere).
    void reset() { waiting_ = 0; }

  private:
    unsigned long waiting_ = 0;
};

// The code of a Latin-1 character as the queue holds it: its byte, for printable characters
// only (no C0 or C1 control character, no DEL); "" for anything else.
std::string latin1_code(char32_t character);

}  // namespace gfx
