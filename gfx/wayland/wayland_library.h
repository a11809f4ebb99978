#pragma once

// Loaded, not linked: the program starts where libwayland is missing; an X session never maps it.
//
// libwayland-client, loaded when the Wayland window is first tried rather than linked; without
// it the program runs on X11, or in the terminal. The backend's files call libwayland by its
// own names; the macros below send each call through the table filled here, and so do the
// protocol headers' inline requests (wl_surface_commit and the rest call
// wl_proxy_marshal_flags): include this before anything that includes wayland-client.h
// (libdecor.h, the generated protocol headers). The interfaces those requests name
// (wl_surface_interface and the rest) are generated into this build from wayland.xml, as
// xdg-shell's are, so that nothing of the library is referenced by name.

#ifdef WAYLAND_CLIENT_PROTOCOL_H
#error "gfx/wayland/wayland_library.h comes before wayland-client.h"
#endif

#include <wayland-client-core.h>

namespace gfx {

struct WaylandClientLibrary {
    decltype(&::wl_display_connect_to_fd) display_connect_to_fd = nullptr;
    decltype(&::wl_display_disconnect) display_disconnect = nullptr;
    decltype(&::wl_display_get_fd) display_get_fd = nullptr;
    decltype(&::wl_display_flush) display_flush = nullptr;
    decltype(&::wl_display_prepare_read) display_prepare_read = nullptr;
    decltype(&::wl_display_read_events) display_read_events = nullptr;
    decltype(&::wl_display_cancel_read) display_cancel_read = nullptr;
    decltype(&::wl_display_dispatch_pending) display_dispatch_pending = nullptr;
    decltype(&::wl_display_get_error) display_get_error = nullptr;
    decltype(&::wl_log_set_handler_client) log_set_handler_client = nullptr;
    decltype(&::wl_proxy_marshal_flags) proxy_marshal_flags = nullptr;
    decltype(&::wl_proxy_add_listener) proxy_add_listener = nullptr;
    decltype(&::wl_proxy_destroy) proxy_destroy = nullptr;
    decltype(&::wl_proxy_get_version) proxy_get_version = nullptr;
    decltype(&::wl_proxy_get_user_data) proxy_get_user_data = nullptr;
    decltype(&::wl_proxy_set_user_data) proxy_set_user_data = nullptr;
};

extern WaylandClientLibrary wayland_client;

// Loads libwayland-client.so.0 and fills the table, once a process (later calls return the
// first answer). False when it, or any function the window calls, is missing: then it is not
// left loaded and the Wayland window is not available.
bool load_wayland_client_library();

}  // namespace gfx

#define wl_display_connect_to_fd ::gfx::wayland_client.display_connect_to_fd
#define wl_display_disconnect ::gfx::wayland_client.display_disconnect
#define wl_display_get_fd ::gfx::wayland_client.display_get_fd
#define wl_display_flush ::gfx::wayland_client.display_flush
#define wl_display_prepare_read ::gfx::wayland_client.display_prepare_read
#define wl_display_read_events ::gfx::wayland_client.display_read_events
#define wl_display_cancel_read ::gfx::wayland_client.display_cancel_read
#define wl_display_dispatch_pending ::gfx::wayland_client.display_dispatch_pending
#define wl_display_get_error ::gfx::wayland_client.display_get_error
#define wl_log_set_handler_client ::gfx::wayland_client.log_set_handler_client
#define wl_proxy_marshal_flags ::gfx::wayland_client.proxy_marshal_flags
#define wl_proxy_add_listener ::gfx::wayland_client.proxy_add_listener
#define wl_proxy_destroy ::gfx::wayland_client.proxy_destroy
#define wl_proxy_get_version ::gfx::wayland_client.proxy_get_version
#define wl_proxy_get_user_data ::gfx::wayland_client.proxy_get_user_data
#define wl_proxy_set_user_data ::gfx::wayland_client.proxy_set_user_data

// The core protocol's requests, whose inline code now calls through the table.
#include <wayland-client.h>
