#include "gfx/sdl_window/video_driver.h"

#include <sys/stat.h>
#include <wayland-client.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace gfx {
namespace {

bool env_set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// Whether a Wayland compositor's socket is there to connect to. Without one, SDL's attempt
// prints libwayland's complaint on stderr, so it is better not made.
bool wayland_socket_exists() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (name == nullptr || name[0] == '\0') return false;
    std::string path = name;
    if (path[0] != '/') {
        const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
        if (runtime_dir == nullptr || runtime_dir[0] != '/') return false;
        path = std::string(runtime_dir) + "/" + path;
    }
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

void note_global(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    if (std::strcmp(interface, wl_seat_interface.name) == 0) *static_cast<bool*>(data) = true;
}

void note_global_removed(void*, wl_registry*, uint32_t) {}

// Whether the compositor announces a seat. SDL 2.26's Wayland driver dereferences the seat it
// assumes is there while it starts, so a compositor without one (headless weston) is no screen
// for it. A compositor that cannot be asked counts as having none.
bool wayland_compositor_has_seat() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return false;
    bool seat = false;
    wl_registry* registry = wl_display_get_registry(display);
    static const wl_registry_listener listener{note_global, note_global_removed};
    if (registry != nullptr) {
        wl_registry_add_listener(registry, &listener, &seat);
        if (wl_display_roundtrip(display) < 0) seat = false;
        wl_registry_destroy(registry);
    }
    wl_display_disconnect(display);
    return seat;
}

bool user_chose_wayland() {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    // SDL takes a comma-separated list and tries its names in order: the first one counts.
    return chosen != nullptr && std::string_view(chosen).substr(0, 7) == "wayland" &&
           (chosen[7] == '\0' || chosen[7] == ',');
}

}  // namespace

const char* video_driver_to_use() {
    if (env_set("SDL_VIDEODRIVER")) {
        if (user_chose_wayland() && wayland_socket_exists() && !wayland_compositor_has_seat())
            return nullptr;
        return "";
    }
    if (wayland_socket_exists() && wayland_compositor_has_seat()) return "";
    if (env_set("DISPLAY")) return "x11";
    return nullptr;
}

bool invisible_driver(const char* driver) {
    if (driver == nullptr) return true;
    const std::string_view name(driver);
    return name == "offscreen" || name == "dummy" || name == "evdev";
}

}  // namespace gfx
