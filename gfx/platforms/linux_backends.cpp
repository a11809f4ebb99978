// Linux's backends: a Wayland session's compositor when it answers, else the X display, else
// the terminal; memory when named. Each window is made and shown by a process of its own
// (gfx/window_process/), so that what its libraries do when they fail ends that process alone.

#include <cstdlib>

#include "gfx/backend.h"
#include "gfx/platforms/backend_starts.h"
#include "gfx/wayland/wayland_connection.h"
#include "gfx/window_process/window_process.h"

namespace gfx {
namespace {

// The session's display is looked for before a process is made to open it.
std::unique_ptr<Backend> start_wayland_window(ScreenLink& link) {
    if (!wayland_socket_exists()) return nullptr;
    return start_in_window_process(link, start_wayland_backend);
}

std::unique_ptr<Backend> start_x11_window(ScreenLink& link) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') return nullptr;
    return start_in_window_process(link, start_x11_backend);
}

}  // namespace

std::span<const BackendEntry> backend_table() {
    static constexpr BackendEntry table[] = {
        {"wayland", true, false, false, true, start_wayland_window},
        {"x11", true, false, false, true, start_x11_window},
        {"console", false, true, false, false, start_console_backend},
        {"memory", true, true, true, false, start_memory_backend},
    };
    return table;
}

}  // namespace gfx
