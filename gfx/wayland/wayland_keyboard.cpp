#include "gfx/wayland/wayland_keyboard.h"

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdarg>

#include "gfx/keys/evdev_keys.h"
#include "gfx/keys/keysym_places.h"
#include "gfx/keys/set1_scancodes.h"
#include "gfx/wayland/xkbcommon_library.h"

namespace gfx {
namespace {

// xkbcommon numbers keys as X does: the evdev code plus 8.
constexpr std::uint32_t xkb_key_offset = 8;

void discard_log(xkb_context*, xkb_log_level, const char*, va_list) {}

// Keys that only change what others type (X's IsModifierKey, in xkbcommon's keysyms).
bool is_modifier(xkb_keysym_t keysym) {
    return (keysym >= XKB_KEY_Shift_L && keysym <= XKB_KEY_Hyper_R) ||
           (keysym >= XKB_KEY_ISO_Lock && keysym <= XKB_KEY_ISO_Level5_Lock) ||
           keysym == XKB_KEY_Mode_switch || keysym == XKB_KEY_Num_Lock;
}

bool active(xkb_state* state, const char* modifier) {
    return xkb_state_mod_name_is_active(state, modifier, XKB_STATE_MODS_EFFECTIVE) > 0;
}

// The unshifted keysym of a key in the first layout, or 0.
xkb_keysym_t first_keysym(xkb_keymap* keymap, xkb_keycode_t keycode) {
    const xkb_keysym_t* syms = nullptr;
    if (xkb_keymap_key_get_syms_by_level(keymap, keycode, 0, 0, &syms) != 1) return 0;
    return syms[0];
}

// Whether the keymap numbers its keys as the kernel does: the four arrows where a PC keyboard
// has them. Every layout's keymap does; a virtual keyboard's own keymap does not. Not Escape:
// options move it (caps:swapescape puts Caps Lock there), and the keys stay where they are.
bool numbered_as_the_kernel(xkb_keymap* keymap) {
    const auto at = [&](int evdev) {
        return first_keysym(keymap, static_cast<xkb_keycode_t>(evdev) + xkb_key_offset);
    };
    return at(KEY_UP) == XKB_KEY_Up && at(KEY_LEFT) == XKB_KEY_Left &&
           at(KEY_RIGHT) == XKB_KEY_Right && at(KEY_DOWN) == XKB_KEY_Down;
}

}  // namespace

int KeymapKeys::place_of(std::uint32_t evdev_key) const {
    if (evdev_key > 0xFFFF) return 0;
    if (kernel_numbering_ || keymap_ == nullptr) return static_cast<int>(evdev_key);
    return evdev_from_keysym(first_keysym(keymap_, evdev_key + xkb_key_offset));
}

int KeymapKeys::held_scancode(std::uint32_t evdev_key) const {
    return set1_from_usb_usage(usb_usage_from_evdev(place_of(evdev_key)));
}

KeymapKeys::KeymapKeys() {
    // Without xkbcommon no keymap is ever compiled, and every key types nothing.
    if (!load_xkbcommon_library()) return;
    // No names from the environment, no include paths: the keymap comes whole from the
    // compositor, and xkbcommon's messages go nowhere.
    context_ = xkb_context_new(static_cast<xkb_context_flags>(XKB_CONTEXT_NO_ENVIRONMENT_NAMES |
                                                              XKB_CONTEXT_NO_DEFAULT_INCLUDES));
    if (context_ != nullptr) xkb_context_set_log_fn(context_, discard_log);
}

KeymapKeys::~KeymapKeys() {
    if (state_ != nullptr) xkb_state_unref(state_);
    if (keymap_ != nullptr) xkb_keymap_unref(keymap_);
    if (context_ != nullptr) xkb_context_unref(context_);
}

bool KeymapKeys::use_keymap(std::string_view text) {
    if (state_ != nullptr) xkb_state_unref(state_);
    if (keymap_ != nullptr) xkb_keymap_unref(keymap_);
    state_ = nullptr;
    keymap_ = nullptr;
    if (context_ == nullptr) return false;
    // The protocol sends the text with its terminating NUL; xkbcommon wants the length
    // without it, and no NUL inside.
    while (!text.empty() && text.back() == '\0')
        text.remove_suffix(1);
    if (text.empty() || text.find('\0') != std::string_view::npos) return false;
    keymap_ = xkb_keymap_new_from_buffer(context_, text.data(), text.size(),
                                         XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap_ == nullptr) return false;
    kernel_numbering_ = numbered_as_the_kernel(keymap_);
    state_ = xkb_state_new(keymap_);
    return state_ != nullptr;
}

void KeymapKeys::set_modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                               std::uint32_t group) {
    if (state_ == nullptr) return;
    xkb_state_update_mask(state_, depressed, latched, locked, 0, 0, group);
}

TypedKey KeymapKeys::typed_key(std::uint32_t evdev_key) const {
    TypedKey key;
    // Without a keymap nothing is known of the key: it types nothing, as a modifier.
    key.modifier = true;
    if (state_ == nullptr || evdev_key > 0xFFFF) return key;
    const xkb_keycode_t keycode = evdev_key + xkb_key_offset;
    key.keysym = xkb_state_key_get_one_sym(state_, keycode);
    key.modifier = is_modifier(static_cast<xkb_keysym_t>(key.keysym));
    // Which key it counts as follows the keysym (see typed_key.h), not the key's number.
    PressedKey& press = key.press;
    press.ctrl = active(state_, XKB_MOD_NAME_CTRL);
    press.alt = active(state_, XKB_MOD_NAME_ALT);
    // The key's own character, unshifted, for Ctrl+letter: what the layout has at its first
    // level in the current group.
    const xkb_layout_index_t layout = xkb_state_key_get_layout(state_, keycode);
    if (layout != XKB_LAYOUT_INVALID) {
        const xkb_keysym_t* syms = nullptr;
        if (xkb_keymap_key_get_syms_by_level(keymap_, keycode, layout, 0, &syms) == 1)
            press.symbol = xkb_keysym_to_utf32(syms[0]);
    }
    // Ctrl with a key that has no code of its own types nothing (Ctrl+digit is no digit).
    if (!(press.ctrl && !press.alt)) key.character = xkb_state_key_get_utf32(state_, keycode);
    return key;
}

bool KeymapKeys::repeats(std::uint32_t evdev_key) const {
    if (keymap_ == nullptr || evdev_key > 0xFFFF) return false;
    return xkb_keymap_key_repeats(keymap_, evdev_key + xkb_key_offset) != 0;
}

}  // namespace gfx
