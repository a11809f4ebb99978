#include "gfx/os/wake_signal.h"

namespace gfx {

// A page's program runs on the browser's one thread: no backend thread to wake.
WakeSignal make_wake_signal() {
    return no_wake_signal;
}
void close_wake_signal(WakeSignal) {}
void raise_wake_signal(WakeSignal) {}
void drain_wake_signal(WakeSignal) {}
bool wait_for_wake_signal(WakeSignal, int) {
    return false;
}

}  // namespace gfx
