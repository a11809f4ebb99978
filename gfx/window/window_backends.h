#pragma once

// The window backends behind start_window_backend (gfx/backend.h), which picks one of them.

#include <memory>

#include "gfx/backend.h"

namespace gfx {

// An SDL2 window, for a Wayland compositor with a seat (or a driver named in SDL_VIDEODRIVER
// other than x11); nullptr when SDL is not the one to show it, or cannot.
std::unique_ptr<Backend> start_sdl_backend(Screen& screen);

// A window on the X display named by DISPLAY, spoken to directly; nullptr when the display
// cannot be opened. Returns once it is: the window appears while the program draws.
std::unique_ptr<Backend> start_x11_backend(Screen& screen);

}  // namespace gfx
