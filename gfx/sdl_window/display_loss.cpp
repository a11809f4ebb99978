#include "gfx/sdl_window/display_loss.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <unistd.h>

#include <wayland-client.h>

#include "gfx/backend.h"

namespace gfx {
namespace {

wl_display* watched_wayland = nullptr;  // only touched on the window's thread

}  // namespace

void watch_for_window_loss(SDL_Window* window) {
    watched_wayland = nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return;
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
