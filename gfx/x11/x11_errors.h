#pragma once

// Xlib's error paths, made silent: its default handlers print and call exit(), from the
// window's thread, whose joining by the exit handlers would then abort the process. Here a lost
// display (the server ends, XKillClient, our window destroyed by another client) ends the
// process at once through _exit with display_lost_exit_status; every other protocol error is
// ignored, as the window can do without whatever failed.

#include <X11/Xlib.h>

namespace gfx {

// Replaces Xlib's process-wide handlers. Call before XOpenDisplay, so that nothing is printed
// from the first request on.
void install_silent_x_error_handlers();

// The same for the connection's exit path, which libX11 takes after the I/O error handler
// (it would call exit()).
void end_process_when_connection_breaks(Display* display);

// The window whose loss counts as losing the display (0: none, as while closing it ourselves).
void watch_window_for_loss(Window window);

// Ends the process as for a lost display.
[[noreturn]] void end_process_for_lost_display();

}  // namespace gfx
