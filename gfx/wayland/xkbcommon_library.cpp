/*
 * Fills the global xkbcommon table by opening libxkbcommon.so.0 and looking up each function the
 * header's macros call, by its exported name. The work is done once a process, and the first
 * answer is kept. When the library does not come out complete, the table is emptied and the
 * library closed again.
 */
#include "gfx/wayland/xkbcommon_library.h"

#include "gfx/os/shared_library.h"

namespace gfx {

// Every field stays null until load fills it, so a call through the macros before a successful
// load has nothing to reach.
XkbcommonLibrary xkbcommon;

namespace {

// The names are spelt out: the macros of xkbcommon_library.h stand for the table's fields.
void find_functions(SharedLibrary& library, XkbcommonLibrary& f) {
    find_function(library, "xkb_context_new", f.context_new);
    find_function(library, "xkb_context_unref", f.context_unref);
    find_function(library, "xkb_context_set_log_fn", f.context_set_log_fn);
    find_function(library, "xkb_keymap_new_from_buffer", f.keymap_new_from_buffer);
    find_function(library, "xkb_keymap_unref", f.keymap_unref);
    find_function(library, "xkb_keymap_key_get_syms_by_level", f.keymap_key_get_syms_by_level);
    find_function(library, "xkb_keymap_key_repeats", f.keymap_key_repeats);
    find_function(library, "xkb_state_new", f.state_new);
    find_function(library, "xkb_state_unref", f.state_unref);
    find_function(library, "xkb_state_update_mask", f.state_update_mask);
    find_function(library, "xkb_state_key_get_one_sym", f.state_key_get_one_sym);
    find_function(library, "xkb_state_key_get_layout", f.state_key_get_layout);
    find_function(library, "xkb_state_key_get_utf32", f.state_key_get_utf32);
    find_function(library, "xkb_state_mod_name_is_active", f.state_mod_name_is_active);
    find_function(library, "xkb_keysym_to_utf32", f.keysym_to_utf32);
}

bool load() {
    SharedLibrary library = open_shared_library("libxkbcommon.so.0");
    find_functions(library, xkbcommon);
    if (library.complete) return true;
    // Emptied before the library is closed, so no field is left pointing into code that is no
    // longer mapped.
    xkbcommon = XkbcommonLibrary{};
    close_shared_library(library);
    return false;
}

}  // namespace

bool load_xkbcommon_library() {
    // A function-local static: load runs on the first call only, and C++ makes that first run
    // thread-safe. Every later call returns the same answer, failures included.
    static const bool loaded = load();
    return loaded;
}

}  // namespace gfx
