/*
 * Finds the compositor's socket, connects to it, binds the globals the window needs, and runs the
 * time-bounded event loops used while the window is set up. connect_wayland_socket hands
 * libwayland a blocking descriptor. read_globals then installs on_global, which fills a
 * WaylandGlobals and passes outputs and their managers to the outputs code, and waits for the
 * compositor's answer with one roundtrip_until. dispatch_until is the loop under both: flush,
 * prepare a read, poll with the time left, read, dispatch, giving up the spare descriptor only
 * around the read. release_globals destroys what was bound and resets the struct.
 */
#include "gfx/wayland/wayland_connection.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gfx/wayland/wayland_library.h"

// After wayland_library.h, whose table their requests call through.
#include "gfx/wayland/fractional-scale-v1-client-protocol.h"
#include "gfx/wayland/viewporter-client-protocol.h"
#include "gfx/wayland/xdg-decoration-unstable-v1-client-protocol.h"
#include "gfx/wayland/xdg-output-unstable-v1-client-protocol.h"
#include "gfx/wayland/xdg-shell-client-protocol.h"

namespace gfx {
namespace {

// Installed by silence_wayland_log; it takes each formatted libwayland message and drops it.
void discard_log(const char*, va_list) {}

// A client that does not answer is taken by the compositor for a hung one.
void on_ping(void*, xdg_wm_base* wm_base, std::uint32_t serial) {
    xdg_wm_base_pong(wm_base, serial);
}

// Which global is which, by interface name; the version bound is the lower of what we speak
// and what the compositor offers.
void on_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
               std::uint32_t version) {
    // `data` is the WaylandGlobals that read_globals registered, so that struct must not move
    // while the registry lives.
    auto& g = *static_cast<WaylandGlobals*>(data);
    // A compositor offering version 6 of an interface we speak at 4 gets version 4 bound; one
    // offering 2 gets 2.
    const auto bind = [&](const wl_interface* wanted, std::uint32_t ours) {
        return wl_registry_bind(registry, name, wanted, std::min(version, ours));
    };
    // The nullptr checks bind each single-instance global at most once, so a second announcement
    // of the same interface is ignored.
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && g.compositor == nullptr) {
        // A compositor below version 4 stays unbound, so read_globals reports failure.
        if (version >= 4)
            g.compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && g.shm == nullptr) {
        g.shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && g.seat == nullptr) {
        // The bound version is kept so later code can tell which requests and events exist: an
        // offer of 7 gives 5, an offer of 3 gives 3.
        g.seat_version = std::min(version, 5u);
        g.seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0 && g.wm_base == nullptr) {
        g.wm_base = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
        static const xdg_wm_base_listener listener{on_ping};
        // The ping listener goes on in the same dispatch as the bind, so no ping is missed; a
        // failed bind leaves wm_base null, which read_globals rejects.
        if (g.wm_base != nullptr) xdg_wm_base_add_listener(g.wm_base, &listener, nullptr);
    } else if (std::strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0 &&
               g.decorations == nullptr) {
        // Set even when the bind below returns nullptr.
        g.offers_decorations = true;
        g.decorations = static_cast<zxdg_decoration_manager_v1*>(
            bind(&zxdg_decoration_manager_v1_interface, 1));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        // Outputs can be many, so there is no nullptr check; the registry name is kept for
        // on_global_remove.
        add_output(g.outputs, registry, name, version);
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
        add_xdg_output_manager(g.outputs, registry, name);
    } else if (std::strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0) {
        add_fractional_scale_manager(g.outputs, registry, name);
    } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0 &&
               g.viewporter == nullptr) {
        g.viewporter = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
    }
}

// An output unplugged may change the window's scale; a seat removed changes nothing the window
// needs at once; a lost compositor or shm shows up as a failed connection.
void on_global_remove(void* data, wl_registry*, std::uint32_t name) {
    // remove_output returns false, and does nothing, for a name that was not an output.
    remove_output(static_cast<WaylandGlobals*>(data)->outputs, name);
}

// The socket WAYLAND_DISPLAY names (a relative name in XDG_RUNTIME_DIR); empty without one.
std::string wayland_socket_path() {
    // With WAYLAND_DISPLAY=wayland-0 and XDG_RUNTIME_DIR=/run/x the path is /run/x/wayland-0; an
    // absolute WAYLAND_DISPLAY is used as it is.
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (name == nullptr || name[0] == '\0') return {};
    std::string path = name;
    if (path[0] != '/') {
        const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
        // A runtime directory that is unset or not absolute gives no path, instead of one resolved
        // against the working directory.
        if (runtime_dir == nullptr || runtime_dir[0] != '/') return {};
        path = std::string(runtime_dir) + "/" + path;
    }
    return path;
}

// Pause between connect attempts while the listener's queue is full.
constexpr int connect_retry_ms = 10;

}  // namespace

bool wayland_socket_exists() {
    const std::string path = wayland_socket_path();
    struct stat info {};
    // stat follows links, and only a socket counts: a missing path or a leftover plain file gives
    // false.
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

int connect_wayland_socket(Deadline deadline) {
    const std::string path = wayland_socket_path();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path that would not fit in sun_path with its terminating NUL is refused rather than cut;
    // `address` is zeroed, so the copy stays terminated.
    if (path.empty() || path.size() >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, path.data(), path.size());
    // Not waiting: a Unix socket whose listener's queue is full says so at once (EAGAIN), and
    // is asked again until the deadline.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    while (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Only a full queue or an interrupted call is retried; any other error, or reaching the
        // deadline, closes the socket.
        if ((errno != EAGAIN && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
            close(fd);
            return -1;
        }
        // poll with no descriptors serves as a short sleep.
        poll(nullptr, 0, connect_retry_ms);
    }
    // Then blocking, as libwayland's own connection is.
    const int flags = fcntl(fd, F_GETFL);
    // If the flags cannot be read or changed, the socket is closed and no connection is reported.
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void silence_wayland_log() {
    wl_log_set_handler_client(discard_log);
}

bool dispatch_until(wl_display* display, const std::function<bool()>& done, Deadline deadline,
                    SpareDescriptor& spare) {
    for (;;) {
        // Events already queued are handled first, so a `done` that already holds returns without
        // touching the socket.
        if (wl_display_dispatch_pending(display) < 0) return false;
        if (done()) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // duration_cast truncates, so 0.8 ms left counts as 0 and the deadline as passed.
        if (left.count() <= 0) return false;
        // A full socket waits for the compositor to read; a compositor that never does is one
        // that does not answer.
        pollfd fd{wl_display_get_fd(display), POLLIN, 0};
        // A partial flush adds POLLOUT so that poll wakes when the socket drains; the next pass
        // flushes again.
        if (wl_display_flush(display) < 0) {
            if (errno != EAGAIN) return false;
            fd.events |= POLLOUT;
        }
        // prepare_read fails while events are still queued; libwayland requires them dispatched
        // before this thread may read.
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0) return false;
        }
        // A timeout or a poll error such as EINTR cancels the read, and the loop works out the
        // time left again.
        const int ready = poll(&fd, 1, static_cast<int>(left.count()));
        // POLLERR and POLLHUP also read, so a closed connection shows up as a read failure instead
        // of a busy loop; POLLOUT alone cancels the read.
        if (ready > 0 && (fd.revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
            // The spare slot is freed just before the read, so a descriptor the compositor sends
            // has room to arrive.
            spare.release();
            const int read = wl_display_read_events(display);
            if (read < 0) return false;
        } else {
            wl_display_cancel_read(display);
        }
        if (wl_display_dispatch_pending(display) < 0) return false;
        // Taken back only after dispatch, when handlers have closed the descriptors they received.
        spare.hold();
    }
}

bool read_and_dispatch(wl_display* display, SpareDescriptor& spare) {
    // There is no prepare_read here: the caller must already have prepared the read before
    // polling, as libwayland requires for wl_display_read_events.
    spare.release();
    const bool read = wl_display_read_events(display) >= 0;
    // A failed read skips dispatch.
    const bool dispatched = read && wl_display_dispatch_pending(display) >= 0;
    // After the dispatch, whose handlers close what they were sent.
    spare.hold();
    return dispatched;
}

bool roundtrip_until(wl_display* display, Deadline deadline, SpareDescriptor& spare) {
    bool answered = false;
    // The compositor sends sync's done event only after it has handled every earlier request, so
    // `answered` marks a full roundtrip.
    wl_callback* callback = wl_display_sync(display);
    if (callback == nullptr) return false;
    // The listener is static and shared by every call, so each call's state travels in the data
    // pointer, here the local `answered`.
    static const wl_callback_listener listener{
        [](void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }};
    wl_callback_add_listener(callback, &listener, &answered);
    const bool in_time = dispatch_until(
        display, [&] { return answered; }, deadline, spare);
    // Destroyed whether or not it answered, before `answered` goes out of scope.
    wl_callback_destroy(callback);
    return in_time;
}

bool read_globals(wl_display* display, WaylandGlobals& globals, Deadline deadline,
                  SpareDescriptor& spare) {
    // The listener keeps &globals, so `globals` must stay at one address until release_globals.
    globals.registry = wl_display_get_registry(display);
    if (globals.registry == nullptr) return false;
    static const wl_registry_listener listener{on_global, on_global_remove};
    wl_registry_add_listener(globals.registry, &listener, &globals);
    if (!roundtrip_until(display, deadline, spare)) return false;
    // Seat, decorations, viewporter and outputs are optional. On failure, whatever was bound stays
    // in `globals` for release_globals.
    return globals.compositor != nullptr && globals.shm != nullptr && globals.wm_base != nullptr;
}

void release_globals(WaylandGlobals& globals) {
    release_outputs(globals.outputs);
    // Objects made from the registry are destroyed before the registry itself.
    if (globals.viewporter != nullptr) wp_viewporter_destroy(globals.viewporter);
    if (globals.decorations != nullptr) zxdg_decoration_manager_v1_destroy(globals.decorations);
    if (globals.wm_base != nullptr) xdg_wm_base_destroy(globals.wm_base);
    if (globals.seat != nullptr) {
        // wl_seat.release exists only from version 5; a seat bound at 4 is destroyed on the client
        // side alone.
        if (globals.seat_version >= WL_SEAT_RELEASE_SINCE_VERSION)
            wl_seat_release(globals.seat);
        else
            wl_seat_destroy(globals.seat);
    }
    if (globals.shm != nullptr) wl_shm_destroy(globals.shm);
    if (globals.compositor != nullptr) wl_compositor_destroy(globals.compositor);
    if (globals.registry != nullptr) wl_registry_destroy(globals.registry);
    // The reset lets read_globals use the struct again and makes a second release do nothing.
    globals = WaylandGlobals{};
}

}  // namespace gfx
