#pragma once

// Loaded, not linked: only the Wayland window needs xkbcommon; an X session never maps it.
//
// libxkbcommon, which compiles the keymap a Wayland compositor sends, loaded with the Wayland
// window rather than linked; without it the Wayland window is not available. The keyboard's
// file calls xkbcommon by its own names; the macros below send each call through the table
// filled here. Include this after xkbcommon's own headers.

#include <xkbcommon/xkbcommon.h>

namespace gfx {

struct XkbcommonLibrary {
    decltype(&::xkb_context_new) context_new = nullptr;
    decltype(&::xkb_context_unref) context_unref = nullptr;
    decltype(&::xkb_context_set_log_fn) context_set_log_fn = nullptr;
    decltype(&::xkb_keymap_new_from_buffer) keymap_new_from_buffer = nullptr;
    decltype(&::xkb_keymap_unref) keymap_unref = nullptr;
    decltype(&::xkb_keymap_key_get_syms_by_level) keymap_key_get_syms_by_level = nullptr;
    decltype(&::xkb_keymap_key_repeats) keymap_key_repeats = nullptr;
    decltype(&::xkb_state_new) state_new = nullptr;
    decltype(&::xkb_state_unref) state_unref = nullptr;
    decltype(&::xkb_state_update_mask) state_update_mask = nullptr;
    decltype(&::xkb_state_key_get_one_sym) state_key_get_one_sym = nullptr;
    decltype(&::xkb_state_key_get_layout) state_key_get_layout = nullptr;
    decltype(&::xkb_state_key_get_utf32) state_key_get_utf32 = nullptr;
    decltype(&::xkb_state_mod_name_is_active) state_mod_name_is_active = nullptr;
    decltype(&::xkb_keysym_to_utf32) keysym_to_utf32 = nullptr;
};

extern XkbcommonLibrary xkbcommon;

// Loads libxkbcommon.so.0 and fills the table, once a process (later calls return the first
// answer). False when it, or any function the keyboard calls, is missing: then it is not left
// loaded, and the Wayland window is not available.
bool load_xkbcommon_library();

}  // namespace gfx

#define xkb_context_new ::gfx::xkbcommon.context_new
#define xkb_context_unref ::gfx::xkbcommon.context_unref
#define xkb_context_set_log_fn ::gfx::xkbcommon.context_set_log_fn
#define xkb_keymap_new_from_buffer ::gfx::xkbcommon.keymap_new_from_buffer
#define xkb_keymap_unref ::gfx::xkbcommon.keymap_unref
#define xkb_keymap_key_get_syms_by_level ::gfx::xkbcommon.keymap_key_get_syms_by_level
#define xkb_keymap_key_repeats ::gfx::xkbcommon.keymap_key_repeats
#define xkb_state_new ::gfx::xkbcommon.state_new
#define xkb_state_unref ::gfx::xkbcommon.state_unref
#define xkb_state_update_mask ::gfx::xkbcommon.state_update_mask
#define xkb_state_key_get_one_sym ::gfx::xkbcommon.state_key_get_one_sym
#define xkb_state_key_get_layout ::gfx::xkbcommon.state_key_get_layout
#define xkb_state_key_get_utf32 ::gfx::xkbcommon.state_key_get_utf32
#define xkb_state_mod_name_is_active ::gfx::xkbcommon.state_mod_name_is_active
#define xkb_keysym_to_utf32 ::gfx::xkbcommon.keysym_to_utf32
