#pragma once

// The compositor's outputs and the scale each asks clients to draw at (wl_output.scale), and
// which of them the window's surface is on (wl_surface enter and leave): the window's buffer
// is drawn at the largest of those, so that no output has to enlarge it.

#include <cstdint>
#include <memory>
#include <vector>

struct wl_output;
struct wl_registry;
struct wl_surface;

namespace gfx {

struct WaylandOutput {
    std::uint32_t name = 0;  // the registry's
    wl_output* output = nullptr;
    int scale = 1;          // as of the last done
    int pending_scale = 1;  // sent, applied at the next done
    bool entered = false;   // the window's surface is on it
    struct WaylandOutputs* owner = nullptr;
};

struct WaylandOutputs {
    // Each at an address of its own, the listener's data.
    std::vector<std::unique_ptr<WaylandOutput>> list;
    bool changed = false;  // a scale, or the outputs the surface is on, changed since looked at
};

// Binds output `name` of the registry (version 2 at least carries its scale).
void add_output(WaylandOutputs& outputs, wl_registry* registry, std::uint32_t name,
                std::uint32_t version);
// The registry took output `name` away (unplugged); false when it was none of ours.
bool remove_output(WaylandOutputs& outputs, std::uint32_t name);
void release_outputs(WaylandOutputs& outputs);

// Follows the outputs `surface` enters and leaves.
void follow_surface(WaylandOutputs& outputs, wl_surface* surface);

// The buffer scale for the window: the largest of the outputs it is on; before it is on any,
// the largest of all (with one output, its own); 1 with none.
int window_scale(const WaylandOutputs& outputs);

}  // namespace gfx
