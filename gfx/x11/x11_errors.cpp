#include "gfx/x11/x11_errors.h"

#include <atomic>
#include <cstdlib>

#include "gfx/backend.h"
#include "gfx/x11/xlib_library.h"

namespace gfx {
namespace {

std::atomic<Window> watched_window{0};
std::atomic<const ScreenLink*> lost_display_link{nullptr};

int on_io_error(Display*) {
    lose_display();
}

void on_io_error_exit(Display*, void*) {
    lose_display();
}

// A request about our window failing with BadWindow means another client destroyed it; any
// other error is ignored.
int on_error(Display*, XErrorEvent* error) {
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
    XSetIOErrorExitHandler(display, on_io_error_exit, nullptr);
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
