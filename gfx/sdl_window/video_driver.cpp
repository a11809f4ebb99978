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

// Whether the first driver named in SDL_VIDEODRIVER is `name` (SDL takes a comma-separated
// list and tries its names in order).
bool user_chose(std::string_view name) {
    const char* value = std::getenv("SDL_VIDEODRIVER");
    const std::string_view chosen = value != nullptr ? value : "";
    return chosen.substr(0, name.size()) == name &&
           (chosen.size() == name.size() || chosen[name.size()] == ',');
}

bool wayland_with_seat() {
    return wayland_socket_exists() && wayland_compositor_has_seat();
}

}  // namespace

const char* video_driver_to_use() {
    if (env_set("SDL_VIDEODRIVER")) {
        // X11 is the facility's own backend's.
        if (user_chose("x11")) return nullptr;
        if (user_chose("wayland")) return wayland_with_seat() ? "" : nullptr;
        return "";  // another of SDL's drivers, the user's choice (dummy, offscreen, ...)
    }
    // Named, or SDL might take Xwayland's X11 instead.
    return wayland_with_seat() ? "wayland" : nullptr;
}

bool invisible_driver(const char* driver) {
    if (driver == nullptr) return true;
    const std::string_view name(driver);
    return name == "offscreen" || name == "dummy" || name == "evdev";
}

}  // namespace gfx
