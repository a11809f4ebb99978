#include "gfx/x11/x11_errors.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "gfx/backend.h"
#include "gfx/os/call_within.h"
#include "gfx/x11/xlib_library.h"

namespace gfx {
namespace {

std::atomic<Window> watched_window{0};
std::atomic<const ScreenLink*> lost_display_link{nullptr};
// The window's connection: a broken one ends the process. Any other (one given up on while it
// waited for the server, closed later by the thread left with it) breaks quietly.
std::atomic<Display*> watched_display{nullptr};

// The window's connection broke for want of memory: libxcb shuts a connection when it has no
// room for what the server sent, and errno still says so when Xlib's handlers run.
std::atomic<bool> out_of_memory{false};

// Set on a thread while XOpenDisplay runs there.
thread_local bool opening_here = false;

int on_io_error(Display* display) {
    if (display == watched_display.load()) {
        // The server is still there: no lost display. Returning lets Xlib go on to the exit
        // handler below, which returns too, and the window's thread then stops.
        if (errno == ENOMEM || out_of_memory.load()) {
            out_of_memory = true;
            return 0;
        }
        lose_display();
    }
    if (opening_here) {
        // Broken before XOpenDisplay returned it (a server that answers the setup and then
        // hangs up): no exit handler of ours can be set on it yet, and Xlib's own, which comes
        // next, calls exit(). The attempt is given up, and its thread stays here for good.
        give_up_this_call();
        for (;;)
            pause();
    }
    // A connection nobody uses any more: Xlib goes on to its exit handler, the quiet one below.
    return 0;
}

// A connection forgotten since it was watched is one we broke ourselves (see the X11 backend's
// stop): returning lets the call it was in give up.
void on_io_error_exit(Display* display, void*) {
    if (display == watched_display.load() && !out_of_memory.load()) lose_display();
}

// Returning lets Xlib unwind the call that found the connection broken (libX11 1.7 and later).
void on_io_error_exit_quietly(Display*, void*) {}

// A request about our window failing with BadWindow means another client destroyed it; any
// other error is ignored. Only our window's connection speaks for it: the handler is the
// process's, and another connection of the program's may read an error about an id that was
// free when it asked and is our window's now.
int on_error(Display* display, XErrorEvent* error) {
    if (display != watched_display.load()) return 0;
    const Window window = watched_window.load();
    const bool about_window = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (window != 0 && about_window && error->resourceid == window) lose_display();
    return 0;
}

}  // namespace

void install_silent_x_error_handlers() {
    XSetIOErrorHandler(on_io_error);
    XSetErrorHandler(on_error);
}

void end_process_when_connection_breaks(Display* display) {
    out_of_memory = false;  // a new window's connection, with memory of its own so far
    watched_display = display;
    XSetIOErrorExitHandler(display, on_io_error_exit, nullptr);
}

bool connection_out_of_memory() {
    return out_of_memory.load();
}

void opening_display_on_this_thread(bool opening) {
    opening_here = opening;
}

void forget_connection(Display* display) {
    Display* expected = display;
    watched_display.compare_exchange_strong(expected, nullptr);
}

void let_connection_break_quietly(Display* display) {
    XSetIOErrorExitHandler(display, on_io_error_exit_quietly, nullptr);
}

void watch_window_for_loss(Window window) {
    watched_window = window;
}

void report_lost_display_to(const ScreenLink* link) {
    lost_display_link = link;
}

void lose_display() {
    if (const ScreenLink* link = lost_display_link.load()) link->display_lost();
    std::_Exit(display_lost_exit_status);
}

}  // namespace gfx
