#pragma once

// The window as the compositor sees it: an xdg_toplevel of a fixed size, titled, with the
// compositor's own title bar where it offers one (xdg-decoration) and libdecor's where it does
// not, so that there is always a close button. Every configure is acknowledged before the
// commit that follows it; what it asked for is left here for the backend to draw.

#include <cstdint>
#include <string>

#include "gfx/wayland/wayland_connection.h"

struct libdecor;
struct wl_array;
struct libdecor_configuration;
struct libdecor_frame;
struct wl_surface;
struct xdg_surface;
struct xdg_toplevel;
struct zxdg_toplevel_decoration_v1;

namespace gfx {

struct ToplevelState {
    bool configured = false;  // a first configure came, so buffers may be attached
    bool resized = false;     // a configure since the last draw: commit a buffer of `width`
    int width = 0;            // the window's size to draw
    int height = 0;
    int close_requests = 0;  // close button presses not yet handed on
};

class Toplevel {
  public:
    Toplevel() = default;
    ~Toplevel();
    Toplevel(const Toplevel&) = delete;
    Toplevel& operator=(const Toplevel&) = delete;

    // Makes `surface` a toplevel of exactly width x height and commits it without a buffer;
    // its first configure arrives with the events that follow. False when it cannot be done.
    bool open(wl_display* display, const WaylandGlobals& globals, wl_surface* surface,
              const std::string& title, int width, int height);
    ToplevelState& state() { return state_; }
    // Whether the title bar is libdecor's (drawn by us) rather than the compositor's.
    bool client_side() const { return decor_ != nullptr; }

  private:
    bool open_with_server_decorations(const WaylandGlobals& globals, const std::string& title);
    bool open_with_libdecor(wl_display* display, const std::string& title);

    static void on_xdg_configure(void* data, xdg_surface* surface, std::uint32_t serial);
    static void on_toplevel_configure(void* data, xdg_toplevel* toplevel, std::int32_t width,
                                      std::int32_t height, wl_array* states);
    static void on_toplevel_close(void* data, xdg_toplevel* toplevel);
    static void on_decor_configure(libdecor_frame* frame, libdecor_configuration* configuration,
                                   void* data);
    static void on_decor_close(libdecor_frame* frame, void* data);
    static void on_decor_commit(libdecor_frame* frame, void* data);
    static void on_decor_dismiss_popup(libdecor_frame* frame, const char* seat, void* data);
    void asked_for(int width, int height);

    wl_surface* surface_ = nullptr;
    int picture_width_ = 0;
    int picture_height_ = 0;
    int asked_width_ = 0;  // from the toplevel's configure, applied at the surface's
    int asked_height_ = 0;
    xdg_surface* xdg_surface_ = nullptr;
    xdg_toplevel* toplevel_ = nullptr;
    zxdg_toplevel_decoration_v1* decoration_ = nullptr;
    libdecor* decor_ = nullptr;
    libdecor_frame* frame_ = nullptr;
    ToplevelState state_;
};

}  // namespace gfx
