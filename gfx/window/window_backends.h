#pragma once

// The window backends behind start_window_backend (gfx/backend.h), which picks one of them.

#include <memory>

#include "gfx/backend.h"

namespace gfx {

// A window on the session's Wayland compositor, spoken to directly; nullptr when
// WAYLAND_DISPLAY names no socket, the compositor does not answer, or no window can be made
// there. A compositor without a keyboard still shows the window; its keys then come from the
// terminal (delivers_keys() false).
std::unique_ptr<Backend> start_wayland_backend(Screen& screen);

// A window on the X display named by DISPLAY, spoken to directly; nullptr when the display
// cannot be opened. Returns once it is: the window appears while the program draws.
std::unique_ptr<Backend> start_x11_backend(Screen& screen);

}  // namespace gfx
