#pragma once

// The compositor's keyboard in the facility's terms, through the keymap it sends (xkbcommon):
// the set-1 scancode a key holds down, and the code a press queues: its Latin-1 character
// under the current modifiers and layout, or 255 and its extended code.

#include <cstdint>
#include <string>
#include <string_view>

#include "gfx/keys/typed_key.h"

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace gfx {

class KeymapKeys {
  public:
    KeymapKeys();
    ~KeymapKeys();
    KeymapKeys(const KeymapKeys&) = delete;
    KeymapKeys& operator=(const KeymapKeys&) = delete;

    // The keymap in xkb's text format, as the compositor sends it (a trailing NUL is allowed).
    // False, and no keymap, when it does not compile.
    bool use_keymap(std::string_view text);
    bool has_keymap() const { return state_ != nullptr; }

    // wl_keyboard.modifiers, as sent.
    void set_modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                       std::uint32_t group);

    // The set-1 scancode that holding `evdev_key` (as Wayland numbers keys) holds down in
    // is_key_down, or 0. The keypad's 8/2/4/6 answer to the arrows' codes whatever NumLock.
    int held_scancode(std::uint32_t evdev_key) const;

    // What a press of `evdev_key` types now, through the keymap and its modifiers (the link
    // queues its code and composes dead accents).
    TypedKey typed_key(std::uint32_t evdev_key) const;

    // Whether the keymap has `evdev_key` repeat while held.
    bool repeats(std::uint32_t evdev_key) const;

  private:
    // The key's place on a PC keyboard as an evdev number, for held keys: the number itself
    // with a keymap numbered as the kernel numbers keys, else the place of the keysym it types
    // (see gfx/keys/keysym_places.h); 0 when unknown.
    int place_of(std::uint32_t evdev_key) const;

    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    bool kernel_numbering_ = true;
};

}  // namespace gfx
