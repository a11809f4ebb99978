#pragma once

// A window system's backend in a process of its own. The libraries a window needs (Xlib,
// libwayland, xkbcommon, libdecor and theirs) end their process when an allocation of theirs
// fails, or crash; in a process apart, that is a window that went, and the terminal takes the
// keys again. The child shows the framebuffer's rows, which reach it through shared memory, and
// sends back what the window's keys did; the program's side is an ordinary backend.

#include <memory>

#include "gfx/backend.h"

namespace gfx {

using StartBackend = std::unique_ptr<Backend> (*)(ScreenLink& link);

// `start`'s backend for `link`, run in a child process; nullptr when it cannot be had there (it
// returned nullptr, the child could not be made or died first) or did not say so within
// window_start_patience_ms.
std::unique_ptr<Backend> start_in_window_process(ScreenLink& link, StartBackend start);

}  // namespace gfx
