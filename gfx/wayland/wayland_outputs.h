#pragma once

// The compositor's outputs and the scale each asks clients to draw at, and which of them the
// window's surface is on (wl_surface enter and leave): the window is drawn at the largest of
// those, so that no output has to enlarge it. A fractional scale comes from
// wp_fractional_scale_v1 where the compositor offers it; where it does not (sway 1.7), from
// each output's current mode against its logical size (zxdg_output_v1), which is what the
// compositor divides by.

#include <cstdint>
#include <memory>
#include <vector>

struct wl_output;
struct wl_registry;
struct wl_surface;
struct wp_fractional_scale_manager_v1;
struct wp_fractional_scale_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace gfx {

// Scales in 120ths, as wp_fractional_scale_v1 sends them: 180 is 150 %.
inline constexpr int scale_denominator = 120;

struct WaylandOutput {
    std::uint32_t name = 0;  // the registry's
    wl_output* output = nullptr;
    zxdg_output_v1* xdg_output = nullptr;
    int scale = 1;          // wl_output.scale as of the last done
    int pending_scale = 1;  // sent, applied at the next done
    int transform = 0;      // wl_output.transform: odd ones turn the mode a quarter
    int mode_width = 0;     // the current mode, in device pixels (0: none told yet)
    int mode_height = 0;
    int logical_width = 0;  // its size in the compositor's units (0: not told)
    int logical_height = 0;
    bool entered = false;  // the window's surface is on it
    struct WaylandOutputs* owner = nullptr;
};

struct WaylandOutputs {
    // Each at an address of its own, the listeners' data.
    std::vector<std::unique_ptr<WaylandOutput>> list;
    zxdg_output_manager_v1* xdg_outputs = nullptr;
    wp_fractional_scale_manager_v1* fractional_manager = nullptr;
    wp_fractional_scale_v1* fractional = nullptr;  // the window surface's
    int preferred_scale = 0;  // in 120ths, from wp_fractional_scale_v1 (0: none sent)
    bool changed = false;     // a scale, or the outputs the surface is on, changed since looked at
};

// Binds output `name` of the registry (version 2 at least carries its scale).
void add_output(WaylandOutputs& outputs, wl_registry* registry, std::uint32_t name,
                std::uint32_t version);
// Binds the zxdg_output_v1 manager, and asks it for every output's logical size.
void add_xdg_output_manager(WaylandOutputs& outputs, wl_registry* registry, std::uint32_t name);
void add_fractional_scale_manager(WaylandOutputs& outputs, wl_registry* registry,
                                  std::uint32_t name);
// The registry took output `name` away (unplugged); false when it was none of ours.
bool remove_output(WaylandOutputs& outputs, std::uint32_t name);
void release_outputs(WaylandOutputs& outputs);

// Follows the outputs `surface` enters and leaves, and its preferred fractional scale.
void follow_surface(WaylandOutputs& outputs, wl_surface* surface);

struct WindowScale {
    int whole = 1;  // the largest wl_output.scale
    // The scale in 120ths: the compositor's preferred one, else the largest of the outputs'
    // modes against their logical sizes, else whole's.
    int fraction = scale_denominator;
};

// Of the outputs the surface is on; before it is on any, of all of them (with one output, its
// own); 1 with none.
WindowScale window_scale(const WaylandOutputs& outputs);

// An output's scale in 120ths from its mode and logical width (the sides as the compositor has
// them, turned or not): mode / logical rounded to the nearest 120th; 0 when either is unknown.
int scale_from_sizes(int mode_side, int logical_side);

}  // namespace gfx
