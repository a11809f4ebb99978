#pragma once

// The connection to the X display named by DISPLAY, opened within answer_patience_ms.
//
// XOpenDisplay has no timeout: it blocks in reading the server's reply to the connection setup,
// and a server that accepts the connection and never answers holds it there for good. Xlib
// cannot be handed a socket we connected ourselves (XCB could, but the window needs Xlib), so
// the bound is set from outside: the call runs on a thread of its own, and past the bound the
// window goes on without it. That thread is left to finish alone, and closes whatever it opens
// after that without anything reaching the program (its errors are not the program's: see
// x11_errors.h).

#include <X11/Xlib.h>

namespace gfx {

// nullptr when the display cannot be opened, does not answer in time, or no thread could be
// had for the attempt. Xlib's silent handlers must be installed first.
Display* open_display_in_time();

}  // namespace gfx
