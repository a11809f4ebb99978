#pragma once

// The session's Wayland compositor: whether there is one, the connection to it, and the
// globals the window is made of.

#include <chrono>
#include <cstdint>
#include <functional>

#include "gfx/os/spare_descriptor.h"

#include "gfx/wayland/wayland_outputs.h"

struct wl_compositor;
struct wl_display;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct wp_viewporter;
struct xdg_wm_base;
struct zxdg_decoration_manager_v1;

namespace gfx {

// Whether WAYLAND_DISPLAY names a socket that exists (a relative name in XDG_RUNTIME_DIR).
// Without one libwayland is not even asked, so nothing is tried in an X session.
bool wayland_socket_exists();

using Deadline = std::chrono::steady_clock::time_point;

// A connection to the socket WAYLAND_DISPLAY names, for wl_display_connect_to_fd; -1 when there
// is none by `deadline`. A compositor whose queue of new connections is full makes a plain
// connect() wait for as long as it does not take them (libwayland's own connect would).
int connect_wayland_socket(Deadline deadline);

// libwayland's own messages (it prints them on stderr) discarded; for the whole process.
void silence_wayland_log();

struct WaylandGlobals {
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;  // version 4 at least: damage in buffer coordinates
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;          // nullptr: no seat, so no keyboard
    std::uint32_t seat_version = 0;   // repeat_info needs 4
    xdg_wm_base* wm_base = nullptr;   // answered pings from the moment it is bound
    bool offers_decorations = false;  // zxdg_decoration_manager_v1 is announced
    zxdg_decoration_manager_v1* decorations = nullptr;
    wp_viewporter* viewporter = nullptr;  // nullptr: a fractional scale is drawn at a whole one
    WaylandOutputs outputs;               // with their scales, followed as they come and go
};

// Reads and dispatches the compositor's events until `done()` holds; false when the deadline
// passes first or the connection fails. `spare` is given up around each read, for a descriptor
// the compositor may send (a keymap), and taken back after.
bool dispatch_until(wl_display* display, const std::function<bool()>& done, Deadline deadline,
                    SpareDescriptor& spare);

// Until the compositor has answered every request sent so far (wl_display_roundtrip, bounded).
bool roundtrip_until(wl_display* display, Deadline deadline, SpareDescriptor& spare);

// Reads one batch of events that poll() found waiting, and dispatches them, with `spare` given
// up around the read as above. False when the connection failed.
bool read_and_dispatch(wl_display* display, SpareDescriptor& spare);

// Binds the globals after one roundtrip; false when the compositor did not answer by the
// deadline or lacks one the window cannot do without (compositor 4, shm, xdg_wm_base).
bool read_globals(wl_display* display, WaylandGlobals& globals, Deadline deadline,
                  SpareDescriptor& spare);

// Destroys what read_globals bound.
void release_globals(WaylandGlobals& globals);

}  // namespace gfx
