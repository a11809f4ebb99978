// Linux's backends: a Wayland session's compositor when it answers, else the X display, else
// the terminal; memory when named.

#include "gfx/backend.h"
#include "gfx/platforms/backend_starts.h"

namespace gfx {

std::span<const BackendEntry> backend_table() {
    static constexpr BackendEntry table[] = {
        {"wayland", true, false, false, true, start_wayland_backend},
        {"x11", true, false, false, true, start_x11_backend},
        {"console", false, true, false, false, start_console_backend},
        {"memory", true, true, true, false, start_memory_backend},
    };
    return table;
}

}  // namespace gfx
