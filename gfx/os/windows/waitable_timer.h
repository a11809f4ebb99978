#pragma once

// A waitable timer that keeps to the millisecond where Windows offers one (Windows 10 1803 and
// later): a plain timer, like Sleep, wakes only on the system's tick, 15.6 ms by default.

#include <windows.h>

namespace gfx {

// Not yet in every mingw-w64 header.
inline constexpr DWORD create_waitable_timer_high_resolution = 0x00000002;

// A new auto-reset timer, high resolution when `high_resolution` is true and the system knows
// the flag; nullptr when it cannot be made.
inline HANDLE create_timer(bool high_resolution) {
    return CreateWaitableTimerExW(nullptr, nullptr,
                                  high_resolution ? create_waitable_timer_high_resolution : 0,
                                  TIMER_ALL_ACCESS);
}

// Arms `timer` to fire once after `milliseconds`, then every `period_ms` if that is above 0.
inline bool arm_timer(HANDLE timer, int milliseconds, int period_ms = 0) {
    LARGE_INTEGER due{};
    due.QuadPart = -static_cast<LONGLONG>(milliseconds) * 10'000;  // relative, 100 ns units
    return SetWaitableTimer(timer, &due, period_ms, nullptr, nullptr, FALSE) != 0;
}

}  // namespace gfx
