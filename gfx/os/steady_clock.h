#pragma once

// Milliseconds on a clock that neither jumps nor goes back (the system's monotonic clock): for
// deadlines and how long something has waited, compared across the threads and processes of
// one run.

#include <chrono>
#include <cstdint>

namespace gfx {

inline std::int64_t steady_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace gfx
