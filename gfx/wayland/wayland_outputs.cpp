#include "gfx/wayland/wayland_outputs.h"

#include <algorithm>

#include "gfx/wayland/wayland_library.h"
#include "gfx/window/picture_scale.h"

namespace gfx {
namespace {

void on_geometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                 std::int32_t, const char*, const char*, std::int32_t) {}
void on_mode(void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {}

void on_scale(void* data, wl_output*, std::int32_t factor) {
    // The compositor's figure, bounded: a scale beyond the picture's largest draws nothing more.
    static_cast<WaylandOutput*>(data)->pending_scale = std::clamp(factor, 1, max_picture_scale);
}

void on_done(void* data, wl_output*) {
    auto& output = *static_cast<WaylandOutput*>(data);
    if (output.scale == output.pending_scale) return;
    output.scale = output.pending_scale;
    output.owner->changed = true;
}

WaylandOutput* find(WaylandOutputs& outputs, const wl_output* output) {
    for (auto& known : outputs.list)
        if (known->output == output) return known.get();
    return nullptr;
}

void entered(void* data, wl_output* output, bool on) {
    auto& outputs = *static_cast<WaylandOutputs*>(data);
    WaylandOutput* known = find(outputs, output);
    if (known == nullptr || known->entered == on) return;
    known->entered = on;
    outputs.changed = true;
}

void on_enter(void* data, wl_surface*, wl_output* output) {
    entered(data, output, true);
}
void on_leave(void* data, wl_surface*, wl_output* output) {
    entered(data, output, false);
}

void destroy(WaylandOutput& output) {
    if (wl_output_get_version(output.output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(output.output);
    else
        wl_output_destroy(output.output);
}

}  // namespace

void add_output(WaylandOutputs& outputs, wl_registry* registry, std::uint32_t name,
                std::uint32_t version) {
    if (version < 2) return;  // no scale: such an output is taken as scale 1 by omission
    auto output = std::make_unique<WaylandOutput>();
    output->name = name;
    output->owner = &outputs;
    output->output = static_cast<wl_output*>(
        wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 3u)));
    if (output->output == nullptr) return;
    static const wl_output_listener listener = [] {
        wl_output_listener callbacks{};
        callbacks.geometry = on_geometry;
        callbacks.mode = on_mode;
        callbacks.done = on_done;
        callbacks.scale = on_scale;
        return callbacks;
    }();
    wl_output_add_listener(output->output, &listener, output.get());
    outputs.list.push_back(std::move(output));
    outputs.changed = true;
}

bool remove_output(WaylandOutputs& outputs, std::uint32_t name) {
    const auto it = std::find_if(outputs.list.begin(), outputs.list.end(),
                                 [&](const auto& output) { return output->name == name; });
    if (it == outputs.list.end()) return false;
    destroy(**it);
    outputs.list.erase(it);
    outputs.changed = true;
    return true;
}

void release_outputs(WaylandOutputs& outputs) {
    for (auto& output : outputs.list)
        destroy(*output);
    outputs.list.clear();
}

void follow_surface(WaylandOutputs& outputs, wl_surface* surface) {
    static const wl_surface_listener listener{on_enter, on_leave};
    wl_surface_add_listener(surface, &listener, &outputs);
}

int window_scale(const WaylandOutputs& outputs) {
    int on = 0, any = 0;
    for (const auto& output : outputs.list) {
        any = std::max(any, output->scale);
        if (output->entered) on = std::max(on, output->scale);
    }
    if (on > 0) return on;
    return std::max(any, 1);
}

}  // namespace gfx
