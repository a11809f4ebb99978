/*
 * Waits with poll for an fd to turn readable, retrying after a signal with the time left to the
 * first deadline: 100 ms interrupted at 60 ms polls 40 ms more.
 */
#include "gfx/os/readable.h"

#include <poll.h>

#include <cerrno>
#include <cstdint>

#include "gfx/os/steady_clock.h"

namespace gfx {

bool wait_readable(int fd, int timeout_ms) {
    const std::int64_t deadline = steady_ms() + timeout_ms;
    int left = timeout_ms;
    for (;;) {
        pollfd wanted{fd, POLLIN, 0};
        const int ready = poll(&wanted, 1, left);
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
        // A negative timeout waits without end: left stays negative.
        if (timeout_ms < 0) continue;
        const std::int64_t remaining = deadline - steady_ms();
        if (remaining <= 0) return false;
        left = static_cast<int>(remaining);
    }
}

}  // namespace gfx
