// Which window system shows the screen: a Wayland session's compositor when it answers, else
// the X display when one can be opened, else none (the terminal then).

#include "gfx/backend.h"
#include "gfx/window/window_backends.h"

namespace gfx {

std::unique_ptr<Backend> start_window_backend(Screen& screen) {
    if (screen.framebuffer.width <= 0 || screen.framebuffer.height <= 0) return nullptr;
    if (auto wayland = start_wayland_backend(screen)) return wayland;
    return start_x11_backend(screen);
}

}  // namespace gfx
