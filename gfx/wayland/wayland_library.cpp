/*
 * Fills the process-wide wayland_client table from libwayland-client.so.0 on the first call to
 * load_wayland_client_library and keeps that answer. find_functions looks up each entry by its
 * exported name. If any lookup fails, the table is cleared back to nullptrs and the library is
 * closed, so callers see either a full table or an empty one.
 */
#include "gfx/wayland/wayland_library.h"

#include "gfx/os/shared_library.h"

namespace gfx {

// The macros of wayland_library.h route every wl_ call in the backend here; every entry is nullptr
// until a load succeeds.
WaylandClientLibrary wayland_client;

namespace {

// The names are spelt out: the macros of wayland_library.h stand for the table's fields.
void find_functions(SharedLibrary& library, WaylandClientLibrary& f) {
    find_function(library, "wl_display_connect_to_fd", f.display_connect_to_fd);
    find_function(library, "wl_display_disconnect", f.display_disconnect);
    find_function(library, "wl_display_get_fd", f.display_get_fd);
    find_function(library, "wl_display_flush", f.display_flush);
    find_function(library, "wl_display_prepare_read", f.display_prepare_read);
    find_function(library, "wl_display_read_events", f.display_read_events);
    find_function(library, "wl_display_cancel_read", f.display_cancel_read);
    find_function(library, "wl_display_dispatch_pending", f.display_dispatch_pending);
    find_function(library, "wl_display_get_error", f.display_get_error);
    find_function(library, "wl_log_set_handler_client", f.log_set_handler_client);
    find_function(library, "wl_proxy_marshal_flags", f.proxy_marshal_flags);
    find_function(library, "wl_proxy_add_listener", f.proxy_add_listener);
    find_function(library, "wl_proxy_destroy", f.proxy_destroy);
    find_function(library, "wl_proxy_get_version", f.proxy_get_version);
    find_function(library, "wl_proxy_get_user_data", f.proxy_get_user_data);
    find_function(library, "wl_proxy_set_user_data", f.proxy_set_user_data);
}

bool load() {
    SharedLibrary library = open_shared_library("libwayland-client.so.0");
    find_functions(library, wayland_client);
    // Only a library that answered every lookup is kept open.
    if (library.complete) return true;
    wayland_client = WaylandClientLibrary{};
    close_shared_library(library);
    return false;
}

}  // namespace

bool load_wayland_client_library() {
    // A function-local static is initialised once, thread-safely under C++11, so concurrent first
    // callers share one attempt.
    static const bool loaded = load();
    return loaded;
}

}  // namespace gfx
