// A page's backends: its canvas; memory when named. A page has no terminal: without a canvas
// the program runs on with no keys, and closing the page ends it.

#include "gfx/backend.h"
#include "gfx/platforms/backend_starts.h"

namespace gfx {

std::span<const BackendEntry> backend_table() {
    static constexpr BackendEntry table[] = {
        {"web", true, false, false, false, start_web_backend},
        {"memory", true, true, true, false, start_memory_backend},
    };
    return table;
}

}  // namespace gfx
