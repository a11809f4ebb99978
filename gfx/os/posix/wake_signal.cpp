/*
 * Wake signals are eventfd counters: raising adds one, draining reads the count and resets it, and
 * waiting polls for readability and then drains, so several raises before a wait wake it once. The
 * fd is nonblocking, so draining a signal nobody raised returns at once instead of stalling.
 */
#include "gfx/os/wake_signal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

#include "gfx/os/readable.h"

namespace gfx {

WakeSignal make_wake_signal() {
    const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return fd < 0 ? no_wake_signal : fd;
}

void close_wake_signal(WakeSignal signal) {
    if (signal != no_wake_signal) ::close(static_cast<int>(signal));
}

void raise_wake_signal(WakeSignal signal) {
    if (signal == no_wake_signal) return;
    const std::uint64_t one = 1;
    // A full counter (never, in practice) already means "wake up": nothing to handle.
    [[maybe_unused]] const ssize_t wrote = write(static_cast<int>(signal), &one, sizeof one);
}

void drain_wake_signal(WakeSignal signal) {
    if (signal == no_wake_signal) return;
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = read(static_cast<int>(signal), &count, sizeof count);
}

bool wait_for_wake_signal(WakeSignal signal, int timeout_ms) {
    if (signal == no_wake_signal) return false;
    // On a timeout or poll error the count is left as it was.
    if (!wait_readable(static_cast<int>(signal), timeout_ms)) return false;
    drain_wake_signal(signal);
    return true;
}

}  // namespace gfx
