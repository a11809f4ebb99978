#include "gfx/wayland/toplevel.h"

#include <algorithm>

#include "gfx/image.h"
#include "gfx/os/quiet_stderr.h"
#include "gfx/wayland/libdecor_library.h"
#include "gfx/wayland/xdg-decoration-unstable-v1-client-protocol.h"
#include "gfx/wayland/xdg-shell-client-protocol.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GFX_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define GFX_LEAK_CHECKED 1
#endif

#ifdef GFX_LEAK_CHECKED
// libdecor's title bar plugin draws its text through fontconfig, whose configuration stays
// loaded until FcFini, which neither libdecor nor its plugin calls. That memory is
// fontconfig's own, once per process; the leak checker is told so here, where libdecor is
// brought in, so that every program linking the facility can run under it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
// Without this the checker lists the suppression it used on stderr, which must stay silent.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
#endif

namespace gfx {
namespace {

// libdecor reports a compositor it cannot work with here; the frame then simply stays
// undecorated, and the program prints nothing.
void on_decor_error(libdecor*, libdecor_error, const char*) {}

}  // namespace

Toplevel::~Toplevel() {
    if (frame_ != nullptr) libdecor_frame_unref(frame_);
    if (decor_ != nullptr) libdecor_unref(decor_);
    if (decoration_ != nullptr) zxdg_toplevel_decoration_v1_destroy(decoration_);
    if (toplevel_ != nullptr) xdg_toplevel_destroy(toplevel_);
    if (xdg_surface_ != nullptr) xdg_surface_destroy(xdg_surface_);
}

bool Toplevel::open(wl_display* display, const WaylandGlobals& globals, wl_surface* surface,
                    const std::string& title, int width, int height) {
    surface_ = surface;
    picture_width_ = width;
    picture_height_ = height;
    if (globals.decorations != nullptr) return open_with_server_decorations(globals, title);
    return open_with_libdecor(display, title);
}

bool Toplevel::open_with_server_decorations(const WaylandGlobals& globals,
                                            const std::string& title) {
    xdg_surface_ = xdg_wm_base_get_xdg_surface(globals.wm_base, surface_);
    if (xdg_surface_ == nullptr) return false;
    static const xdg_surface_listener surface_listener{on_xdg_configure};
    xdg_surface_add_listener(xdg_surface_, &surface_listener, this);
    toplevel_ = xdg_surface_get_toplevel(xdg_surface_);
    if (toplevel_ == nullptr) return false;
    // Version 1 of xdg_wm_base: configure_bounds and wm_capabilities never come.
    static const xdg_toplevel_listener toplevel_listener = [] {
        xdg_toplevel_listener listener{};
        listener.configure = on_toplevel_configure;
        listener.close = on_toplevel_close;
        return listener;
    }();
    xdg_toplevel_add_listener(toplevel_, &toplevel_listener, this);
    xdg_toplevel_set_title(toplevel_, title.c_str());
    xdg_toplevel_set_app_id(toplevel_, title.c_str());
    // One size, min = max: a tiling compositor then floats the window instead of stretching it.
    xdg_toplevel_set_min_size(toplevel_, picture_width_, picture_height_);
    xdg_toplevel_set_max_size(toplevel_, picture_width_, picture_height_);
    decoration_ =
        zxdg_decoration_manager_v1_get_toplevel_decoration(globals.decorations, toplevel_);
    if (decoration_ != nullptr)
        zxdg_toplevel_decoration_v1_set_mode(decoration_,
                                             ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    wl_surface_commit(surface_);
    return true;
}

bool Toplevel::open_with_libdecor(wl_display* display, const std::string& title) {
    if (!load_libdecor_library()) return false;
    static libdecor_interface decor_interface = [] {
        libdecor_interface callbacks{};
        callbacks.error = on_decor_error;
        return callbacks;
    }();
    {
        // libdecor prints on stderr when it finds no plugin, or one it cannot load, and has no
        // way to be told otherwise.
        const QuietStderr quiet;
        decor_ = libdecor_new(display, &decor_interface);
    }
    if (decor_ == nullptr) return false;
    static libdecor_frame_interface frame_interface = [] {
        libdecor_frame_interface callbacks{};
        callbacks.configure = on_decor_configure;
        callbacks.close = on_decor_close;
        callbacks.commit = on_decor_commit;
        callbacks.dismiss_popup = on_decor_dismiss_popup;
        return callbacks;
    }();
    frame_ = libdecor_decorate(decor_, surface_, &frame_interface, this);
    if (frame_ == nullptr) return false;
    libdecor_frame_set_title(frame_, title.c_str());
    libdecor_frame_set_app_id(frame_, title.c_str());
    libdecor_frame_set_min_content_size(frame_, picture_width_, picture_height_);
    libdecor_frame_set_max_content_size(frame_, picture_width_, picture_height_);
    libdecor_frame_unset_capabilities(frame_, LIBDECOR_ACTION_RESIZE);
    libdecor_frame_map(frame_);
    return true;
}

void Toplevel::asked_for(int width, int height) {
    // 0 leaves the size to us. The compositor's figures are bounded like any image's side, so
    // that a buffer of that size can always be described.
    state_.width = width > 0 ? std::min(width, max_image_side) : picture_width_;
    state_.height = height > 0 ? std::min(height, max_image_side) : picture_height_;
    state_.configured = true;
    state_.resized = true;
}

void Toplevel::on_xdg_configure(void* data, xdg_surface* surface, std::uint32_t serial) {
    auto& self = *static_cast<Toplevel*>(data);
    xdg_surface_ack_configure(surface, serial);
    self.asked_for(self.asked_width_, self.asked_height_);
}

void Toplevel::on_toplevel_configure(void* data, xdg_toplevel*, std::int32_t width,
                                     std::int32_t height, wl_array*) {
    auto& self = *static_cast<Toplevel*>(data);
    self.asked_width_ = width;
    self.asked_height_ = height;
}

void Toplevel::on_toplevel_close(void* data, xdg_toplevel*) {
    ++static_cast<Toplevel*>(data)->state_.close_requests;
}

void Toplevel::on_decor_configure(libdecor_frame* frame, libdecor_configuration* configuration,
                                  void* data) {
    auto& self = *static_cast<Toplevel*>(data);
    int width = 0, height = 0;
    if (!libdecor_configuration_get_content_size(configuration, frame, &width, &height))
        width = height = 0;
    self.asked_for(width, height);
    // Acknowledges the configure; the buffer of this size follows with the next commit.
    libdecor_state* state = libdecor_state_new(self.state_.width, self.state_.height);
    libdecor_frame_commit(frame, state, configuration);
    libdecor_state_free(state);
}

void Toplevel::on_decor_close(libdecor_frame*, void* data) {
    ++static_cast<Toplevel*>(data)->state_.close_requests;
}

// The window has no popups of its own.
void Toplevel::on_decor_dismiss_popup(libdecor_frame*, const char*, void*) {}

void Toplevel::on_decor_commit(libdecor_frame*, void* data) {
    wl_surface_commit(static_cast<Toplevel*>(data)->surface_);
}

}  // namespace gfx
