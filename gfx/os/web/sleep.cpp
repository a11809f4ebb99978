#include "gfx/os/sleep.h"

#include <emscripten.h>

namespace gfx {

// A page's code runs on the browser's own thread, which must not block: the sleep hands it back
// to the browser (Asyncify unwinds the program's stack and rewinds it when the timer fires), so
// that the page paints, delivers key events and stays responsive while the loop waits. The
// browser's timers fire no sooner than asked; nothing shortens the sleep.
void sleep_for_ms(int milliseconds) {
    emscripten_sleep(static_cast<unsigned int>(milliseconds));
}

}  // namespace gfx
