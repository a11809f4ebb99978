/*
 * Sleeps until an absolute monotonic deadline, so a signal's interruption resumes toward the same
 * end rather than restarting the whole wait.
 */
#include "gfx/os/sleep.h"

#include <cerrno>
#include <ctime>

namespace gfx {

void sleep_for_ms(int milliseconds) {
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += milliseconds / 1000;
    // 1500 ms from x.7 s adds 1 s and 0.5 s; the 1.2 s of nanoseconds carries one second.
    deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1'000'000L;
    if (deadline.tv_nsec >= 1'000'000'000L) {
        deadline.tv_nsec -= 1'000'000'000L;
        ++deadline.tv_sec;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

}  // namespace gfx
