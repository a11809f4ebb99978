#pragma once

// Loaded, not linked: libdecor, its plugin and cairo are mapped only where no title bar is drawn.
//
// libdecor, which draws the title bar on a compositor that draws none, loaded when such a
// compositor is met rather than linked: an X session, or a compositor with server-side
// decorations, never maps it, and a machine without it still runs the program. The toplevel's
// file calls libdecor by its own names; the macros below send each call through the table
// filled here.

// First: libdecor.h includes wayland-client.h, whose requests call through libwayland's table.
#include "gfx/wayland/wayland_library.h"

#include <libdecor.h>

namespace gfx {

struct LibdecorLibrary {
    decltype(&::libdecor_new) decor_new = nullptr;
    decltype(&::libdecor_unref) decor_unref = nullptr;
    decltype(&::libdecor_decorate) decorate = nullptr;
    decltype(&::libdecor_frame_unref) frame_unref = nullptr;
    decltype(&::libdecor_frame_set_title) frame_set_title = nullptr;
    decltype(&::libdecor_frame_set_app_id) frame_set_app_id = nullptr;
    decltype(&::libdecor_frame_set_min_content_size) frame_set_min_content_size = nullptr;
    decltype(&::libdecor_frame_set_max_content_size) frame_set_max_content_size = nullptr;
    decltype(&::libdecor_frame_unset_capabilities) frame_unset_capabilities = nullptr;
    decltype(&::libdecor_frame_map) frame_map = nullptr;
    decltype(&::libdecor_frame_commit) frame_commit = nullptr;
    decltype(&::libdecor_configuration_get_content_size) configuration_get_content_size = nullptr;
    decltype(&::libdecor_state_new) state_new = nullptr;
    decltype(&::libdecor_state_free) state_free = nullptr;
};

extern LibdecorLibrary libdecor_library;

// Loads libdecor-0.so.0 and fills the table, once a process (later calls return the first
// answer). False when it, or any function the toplevel calls, is missing: then it is not left
// loaded, and a window that needs it cannot be made.
bool load_libdecor_library();

}  // namespace gfx

#define libdecor_new ::gfx::libdecor_library.decor_new
#define libdecor_unref ::gfx::libdecor_library.decor_unref
#define libdecor_decorate ::gfx::libdecor_library.decorate
#define libdecor_frame_unref ::gfx::libdecor_library.frame_unref
#define libdecor_frame_set_title ::gfx::libdecor_library.frame_set_title
#define libdecor_frame_set_app_id ::gfx::libdecor_library.frame_set_app_id
#define libdecor_frame_set_min_content_size ::gfx::libdecor_library.frame_set_min_content_size
#define libdecor_frame_set_max_content_size ::gfx::libdecor_library.frame_set_max_content_size
#define libdecor_frame_unset_capabilities ::gfx::libdecor_library.frame_unset_capabilities
#define libdecor_frame_map ::gfx::libdecor_library.frame_map
#define libdecor_frame_commit ::gfx::libdecor_library.frame_commit
#define libdecor_configuration_get_content_size \
    ::gfx::libdecor_library.configuration_get_content_size
#define libdecor_state_new ::gfx::libdecor_library.state_new
#define libdecor_state_free ::gfx::libdecor_library.state_free
