#pragma once

// Key events into the facility's terms: the set-1 scancode a key holds, and the codes a press
// queues, with characters through the keyboard's layout (XLookupString) and dead keys composed
// here for Latin-1 results.

#include <X11/Xlib.h>

#include <array>

#include "gfx/keys/key_queue.h"
#include "gfx/screen.h"

namespace gfx {

// The set-1 scancode of an X keycode (through its evdev number), or 0.
int set1_from_x_keycode(unsigned int keycode);

// The Latin-1 character a keysym types, or 0 (keys without a character, other scripts).
int latin1_from_keysym(unsigned long keysym);

class KeyTranslator {
  public:
    // Queues the codes of one press or auto-repeat (none, one, or two when a dead key does not
    // combine with the character after it). `num_lock_mask` is the modifier Num_Lock sets.
    void press(XKeyEvent& event, unsigned int num_lock_mask, KeyQueue& queue);
    // Forgets a dead key waiting for its character (the keyboard went elsewhere).
    void reset() { dead_keysym_ = 0; }

  private:
    unsigned long dead_keysym_ = 0;
};

// Queues the code of a close request (the close button, WM_DELETE_WINDOW).
void queue_close_request(KeyQueue& queue);

// Marks as held the keys down in a KeymapNotify's vector (bit n: keycode n).
void hold_keys_in_keymap(const XKeymapEvent& keymap, std::array<bool, scancode_count>& held);

}  // namespace gfx
