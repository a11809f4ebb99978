/*
 * Makes the wake signal an unnamed auto-reset Win32 event: raising sets it, a wait that sees it
 * set consumes it, and draining resets it. Several raises before a wait leave the event set just
 * once, so they count as one wake. Every call ignores no_wake_signal.
 */
#include "gfx/os/wake_signal.h"

#include <windows.h>

namespace gfx {
namespace {

HANDLE handle_of(WakeSignal signal) {
    return reinterpret_cast<HANDLE>(signal);
}

}  // namespace

WakeSignal make_wake_signal() {
    // Auto-reset: a wait that sees it consumes it.
    const HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    return event == nullptr ? no_wake_signal : reinterpret_cast<WakeSignal>(event);
}

void close_wake_signal(WakeSignal signal) {
    if (signal != no_wake_signal) CloseHandle(handle_of(signal));
}

void raise_wake_signal(WakeSignal signal) {
    if (signal != no_wake_signal) SetEvent(handle_of(signal));
}

void drain_wake_signal(WakeSignal signal) {
    if (signal != no_wake_signal) ResetEvent(handle_of(signal));
}

bool wait_for_wake_signal(WakeSignal signal, int timeout_ms) {
    if (signal == no_wake_signal) return false;
    // A timeout of -1 becomes 0xFFFFFFFF, which is INFINITE; a timed-out or failed wait gives
    // false.
    return WaitForSingleObject(handle_of(signal), static_cast<DWORD>(timeout_ms)) == WAIT_OBJECT_0;
}

}  // namespace gfx
