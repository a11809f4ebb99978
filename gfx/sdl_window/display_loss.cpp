#include "gfx/sdl_window/display_loss.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <wayland-client.h>

#include <atomic>

#include "gfx/backend.h"

namespace gfx {
namespace {

std::atomic<unsigned long> watched_window{0};
wl_display* watched_wayland = nullptr;  // only touched on the window's thread

// Called on a broken connection; Xlib requires that it does not return.
int on_io_error(Display*) {
    _exit(display_lost_exit_status);
}

// Called for every protocol error that SDL does not catch itself. One about our window means
// it is gone; any other is ignored (Xlib's default would print it and exit).
int on_error(Display*, XErrorEvent* error) {
    const unsigned long window = watched_window.load();
    const bool about_window = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (window != 0 && about_window && error->resourceid == window) _exit(display_lost_exit_status);
    return 0;
}

}  // namespace

SigpipeBlocked::SigpipeBlocked() {
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &saved_);
}

SigpipeBlocked::~SigpipeBlocked() {
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

void end_process_on_display_loss() {
#if defined(SDL_VIDEO_DRIVER_X11)
    XSetIOErrorHandler(on_io_error);
    XSetErrorHandler(on_error);
#endif
}

void watch_for_window_loss(SDL_Window* window) {
    watched_window = 0;
    watched_wayland = nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) watched_window = info.info.x11.window;
#endif
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
    if (info.subsystem == SDL_SYSWM_WAYLAND) watched_wayland = info.info.wl.display;
#endif
}

void end_process_if_wayland_lost() {
    // libwayland keeps the connection's fatal error once reading from it has failed.
    if (watched_wayland != nullptr && wl_display_get_error(watched_wayland) != 0)
        _exit(display_lost_exit_status);
}

}  // namespace gfx
