// Windows' backends: a window of USER32, else the console's keys; memory when named.

#include "gfx/backend.h"
#include "gfx/platforms/backend_starts.h"

namespace gfx {

std::span<const BackendEntry> backend_table() {
    static constexpr BackendEntry table[] = {
        {"win32", true, false, false, false, start_win32_backend},
        {"console", false, true, false, false, start_windows_console_backend},
        {"memory", true, true, true, false, start_memory_backend},
    };
    return table;
}

}  // namespace gfx
