#pragma once

// What a backend's thread sleeps on beside its window system, so that another thread can wake
// it: an eventfd on Linux, an auto-reset event on Windows. Wakes count as one until drained.
// A page has no threads to wake: there, none can be made.

#include <cstdint>

namespace gfx {

// The system's descriptor or handle, as an integer; no_wake_signal when none could be made.
using WakeSignal = std::intptr_t;
inline constexpr WakeSignal no_wake_signal = -1;

WakeSignal make_wake_signal();
void close_wake_signal(WakeSignal signal);
// Any thread. Never waits.
void raise_wake_signal(WakeSignal signal);
// Consumes the wakes so far, without waiting.
void drain_wake_signal(WakeSignal signal);
// Waits up to `timeout_ms` for a wake, and consumes it; true if one came.
bool wait_for_wake_signal(WakeSignal signal, int timeout_ms);

}  // namespace gfx
