/*
 * Tracks each output the compositor announces and derives the scale the window should draw at. The
 * connection's registry handlers add and remove outputs and the optional managers. Each
 * WaylandOutput is its own listener data and points back to its WaylandOutputs through `owner`.
 * Every listener raises that struct's `changed` flag when something affecting the scale moves.
 * Once a surface is followed, its enter and leave events mark which outputs it is on, and
 * window_scale combines those outputs, or all of them, with the compositor's preferred fraction.
 */
#include "gfx/wayland/wayland_outputs.h"

#include <algorithm>

#include "gfx/wayland/wayland_library.h"
#include "gfx/window/picture_scale.h"

// After wayland_library.h, whose table their requests call through.
#include "gfx/wayland/fractional-scale-v1-client-protocol.h"
#include "gfx/wayland/xdg-output-unstable-v1-client-protocol.h"

namespace gfx {
namespace {

void on_geometry(void* data, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                 std::int32_t, const char*, const char*, std::int32_t transform) {
    // Only the transform is kept; fraction_of uses its low bit, which is set for the 90- and
    // 270-degree turns.
    static_cast<WaylandOutput*>(data)->transform = transform;
}

void on_mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
             std::int32_t) {
    // Modes that are not current are ignored. Negative sizes become 0, which scale_from_sizes
    // treats as unknown.
    if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
    auto& output = *static_cast<WaylandOutput*>(data);
    output.mode_width = std::max(width, 0);
    output.mode_height = std::max(height, 0);
    output.owner->changed = true;
}

void on_scale(void* data, wl_output*, std::int32_t factor) {
    // The compositor's figure, bounded: a scale beyond the picture's largest draws nothing more.
    static_cast<WaylandOutput*>(data)->pending_scale = std::clamp(factor, 1, max_picture_scale);
}

void on_done(void* data, wl_output*) {
    auto& output = *static_cast<WaylandOutput*>(data);
    // `scale` takes the pending value only on done, so a batch of events lands at once, and an
    // unchanged scale raises no flag.
    if (output.scale == output.pending_scale) return;
    output.scale = output.pending_scale;
    output.owner->changed = true;
}

// Position does not affect the scale; the empty handlers exist because every listener slot needs a
// function.
void on_logical_position(void*, zxdg_output_v1*, std::int32_t, std::int32_t) {}

void on_logical_size(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
    auto& output = *static_cast<WaylandOutput*>(data);
    output.logical_width = std::max(width, 0);
    output.logical_height = std::max(height, 0);
    output.owner->changed = true;
}

void on_xdg_done(void*, zxdg_output_v1*) {}
void on_xdg_name(void*, zxdg_output_v1*, const char*) {}

void ask_logical_size(WaylandOutputs& outputs, WaylandOutput& output) {
    // An output is asked at most once, and only once the manager exists; outputs seen earlier are
    // asked by add_xdg_output_manager.
    if (outputs.xdg_outputs == nullptr || output.xdg_output != nullptr) return;
    output.xdg_output = zxdg_output_manager_v1_get_xdg_output(outputs.xdg_outputs, output.output);
    if (output.xdg_output == nullptr) return;
    static const zxdg_output_v1_listener listener{on_logical_position, on_logical_size, on_xdg_done,
                                                  on_xdg_name, on_xdg_name};
    // The data is the WaylandOutput itself; it lives in a unique_ptr, so its address holds as the
    // list grows.
    zxdg_output_v1_add_listener(output.xdg_output, &listener, &output);
}

// Linear search by proxy; an unknown output gives nullptr.
WaylandOutput* find(WaylandOutputs& outputs, const wl_output* output) {
    for (auto& known : outputs.list)
        if (known->output == output) return known.get();
    return nullptr;
}

void entered(void* data, wl_output* output, bool on) {
    auto& outputs = *static_cast<WaylandOutputs*>(data);
    WaylandOutput* known = find(outputs, output);
    // An unknown output, such as one already removed, and a repeated enter or leave change
    // nothing.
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

void on_preferred_scale(void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
    auto& outputs = *static_cast<WaylandOutputs*>(data);
    // Capped at max_picture_scale whole steps; taking the min as uint32 keeps a huge value from
    // turning negative in the int cast.
    const auto bounded = static_cast<int>(
        std::min<std::uint32_t>(scale, std::uint32_t{max_picture_scale} * scale_denominator));
    if (bounded == outputs.preferred_scale) return;
    outputs.preferred_scale = bounded;
    outputs.changed = true;
}

void destroy(WaylandOutput& output) {
    if (output.xdg_output != nullptr) zxdg_output_v1_destroy(output.xdg_output);
    // wl_output.release exists from version 3; outputs are bound at 2 or 3, so a version-2 output
    // is destroyed on the client side alone.
    if (wl_output_get_version(output.output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(output.output);
    else
        wl_output_destroy(output.output);
}

// An output's own scale in 120ths: from its mode and logical size where both are known and
// give one (a turned output's mode turned back), else its whole scale.
int fraction_of(const WaylandOutput& output) {
    const bool turned = (output.transform & 1) != 0;
    // For a 3840x2160 mode with transform 1 and logical width 1440, the side is 2160, giving 1.5
    // steps.
    const int side = turned ? output.mode_height : output.mode_width;
    const int from_sizes = scale_from_sizes(side, output.logical_width);
    // Below one whole step, including 0 for unknown sizes, the output's whole scale is used: scale
    // 2 gives two steps.
    if (from_sizes >= scale_denominator) return from_sizes;
    return output.scale * scale_denominator;
}

}  // namespace

int scale_from_sizes(int mode_side, int logical_side) {
    if (mode_side <= 0 || logical_side <= 0) return 0;
    // Both are below 2^31: the product fits in 64 bits.
    const std::int64_t twice =
        (std::int64_t{mode_side} * scale_denominator * 2 + logical_side) / (2 * logical_side);
    // The cap keeps the int cast within range.
    return static_cast<int>(
        std::min<std::int64_t>(twice, std::int64_t{max_picture_scale} * scale_denominator));
}

void add_output(WaylandOutputs& outputs, wl_registry* registry, std::uint32_t name,
                std::uint32_t version) {
    if (version < 2) return;  // no scale: such an output is taken as scale 1 by omission
    // Called from libwayland's dispatch, which no exception may cross: an output there is no
    // memory for is left out, as one without a scale.
    try {
        // Reserving first means the push_back below cannot throw, so a bound proxy is never left
        // without an owner.
        outputs.list.reserve(outputs.list.size() + 1);
    } catch (const std::bad_alloc&) {
        return;
    }
    std::unique_ptr<WaylandOutput> output(new (std::nothrow) WaylandOutput());
    // Under nothrow new, a failed allocation skips this output.
    if (!output) return;
    output->name = name;
    output->owner = &outputs;
    output->output = static_cast<wl_output*>(
        wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 3u)));
    // A failed bind drops the output, and the unique_ptr frees it.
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
    ask_logical_size(outputs, *output);
    // From here the list owns the output; the address already given to its listeners stays valid
    // until remove_output or release_outputs.
    outputs.list.push_back(std::move(output));
    outputs.changed = true;
}

void add_xdg_output_manager(WaylandOutputs& outputs, wl_registry* registry, std::uint32_t name) {
    // Only the first manager announced is bound.
    if (outputs.xdg_outputs != nullptr) return;
    // Version 1: its own done follows every change, and names never come.
    outputs.xdg_outputs = static_cast<zxdg_output_manager_v1*>(
        wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, 1));
    // Outputs announced before the manager have their logical size asked now.
    for (auto& output : outputs.list)
        ask_logical_size(outputs, *output);
}

void add_fractional_scale_manager(WaylandOutputs& outputs, wl_registry* registry,
                                  std::uint32_t name) {
    // The surface's own fractional-scale object is made later, in follow_surface.
    if (outputs.fractional_manager != nullptr) return;
    outputs.fractional_manager = static_cast<wp_fractional_scale_manager_v1*>(
        wl_registry_bind(registry, name, &wp_fractional_scale_manager_v1_interface, 1));
}

bool remove_output(WaylandOutputs& outputs, std::uint32_t name) {
    // Matches the registry name that add_output saved; any other global's name gives false.
    const auto it = std::find_if(outputs.list.begin(), outputs.list.end(),
                                 [&](const auto& output) { return output->name == name; });
    if (it == outputs.list.end()) return false;
    // The proxies are destroyed before erase frees their listener data.
    destroy(**it);
    outputs.list.erase(it);
    outputs.changed = true;
    return true;
}

void release_outputs(WaylandOutputs& outputs) {
    for (auto& output : outputs.list)
        destroy(*output);
    outputs.list.clear();
    // The surface's fractional object goes before the manager that made it.
    if (outputs.fractional != nullptr) wp_fractional_scale_v1_destroy(outputs.fractional);
    outputs.fractional = nullptr;
    if (outputs.fractional_manager != nullptr)
        wp_fractional_scale_manager_v1_destroy(outputs.fractional_manager);
    outputs.fractional_manager = nullptr;
    if (outputs.xdg_outputs != nullptr) zxdg_output_manager_v1_destroy(outputs.xdg_outputs);
    outputs.xdg_outputs = nullptr;
}

void follow_surface(WaylandOutputs& outputs, wl_surface* surface) {
    static const wl_surface_listener listener{on_enter, on_leave};
    wl_surface_add_listener(surface, &listener, &outputs);
    // Enter and leave are followed on every call, but only one fractional object is made, for the
    // first surface, and only when the manager was bound.
    if (outputs.fractional_manager == nullptr || outputs.fractional != nullptr) return;
    outputs.fractional =
        wp_fractional_scale_manager_v1_get_fractional_scale(outputs.fractional_manager, surface);
    static const wp_fractional_scale_v1_listener fractional_listener{on_preferred_scale};
    if (outputs.fractional != nullptr)
        wp_fractional_scale_v1_add_listener(outputs.fractional, &fractional_listener, &outputs);
}

WindowScale window_scale(const WaylandOutputs& outputs) {
    // `on` gathers the outputs the surface has entered; `any` starts at scale 1, so a window with
    // no outputs at all draws at 1.
    WindowScale on{0, 0}, any{1, scale_denominator};
    for (const auto& output : outputs.list) {
        const int fraction = fraction_of(*output);
        // The largest value wins, with whole and fractional scales taken separately.
        any.whole = std::max(any.whole, output->scale);
        any.fraction = std::max(any.fraction, fraction);
        if (!output->entered) continue;
        on.whole = std::max(on.whole, output->scale);
        on.fraction = std::max(on.fraction, fraction);
    }
    // on.whole stays 0 until the surface enters some output; until then every known output counts.
    WindowScale scale = on.whole > 0 ? on : any;
    // The compositor's preferred fraction, once at least one whole step, replaces the fraction
    // from sizes but leaves the whole scale.
    if (outputs.preferred_scale >= scale_denominator) scale.fraction = outputs.preferred_scale;
    return scale;
}

}  // namespace gfx
