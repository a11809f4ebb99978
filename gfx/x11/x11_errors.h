#pragma once

// Xlib's error paths, made silent: its default handlers print and call exit(), from the
// window's thread, whose joining by the exit handlers would then abort the process. Here a lost
// display (the server ends, XKillClient, our window destroyed by another client) is reported
// through the backend's link, which gives back what the facility changed and ends the process;
// every other protocol error is ignored, as the window can do without whatever failed.

#include <X11/Xlib.h>

#include "gfx/screen_link.h"

namespace gfx {

// Replaces Xlib's process-wide handlers. Call before XOpenDisplay, so that nothing is printed
// from the first request on.
void install_silent_x_error_handlers();

// The link that a lost display is reported through (nullptr: none yet, the process just ends).
void report_lost_display_to(const ScreenLink* link);

// The same for the connection's exit path, which libX11 takes after the I/O error handler
// (it would call exit()). `display` becomes the one connection whose loss ends the process.
void end_process_when_connection_breaks(Display* display);

// Whether that connection broke for want of memory in this process (not the server's doing): the
// window then stops without a word to the server, whose requests would need memory too, and the
// terminal has the keys.
bool connection_out_of_memory();

// Around XOpenDisplay on a thread of call_within's: a connection broken before XOpenDisplay
// returns it gives that call up (see call_within.h), instead of ending the process.
void opening_display_on_this_thread(bool opening);

// Before the window's connection is closed: its address may be another connection's later.
void forget_connection(Display* display);

// For a connection that is no window's (opened too late, and closed by the thread left with
// it): its loss is nobody's concern, and it must not end the process or print.
void let_connection_break_quietly(Display* display);

// The window whose loss counts as losing the display (0: none, as while closing it ourselves).
void watch_window_for_loss(Window window);

// Reports the display lost; does not return.
[[noreturn]] void lose_display();

}  // namespace gfx
