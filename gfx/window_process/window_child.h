#pragma once

// The window process's side: what runs in the child from fork to its end.

#include "gfx/image.h"
#include "gfx/window_process/window_messages.h"
#include "gfx/window_process/window_process.h"

namespace gfx {

// Starts `start`'s backend on a framebuffer of width x height, says whether it did over
// `socket`, then relays until the program's side closes the socket: the rows the program sends
// into the framebuffer (through `shared`), the window's keys and state back. `program` is the
// program's process, which the child goes with. Ends the process; never returns.
[[noreturn]] void run_window_process(int program, int socket, SharedFrame* shared, int width,
                                     int height, StartBackend start);

}  // namespace gfx
