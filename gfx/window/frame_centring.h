#pragma once

// Centring a window with its window manager's frame, not just its client area: a client area
// centred alone leaves a decorated window low and to the right by its title bar and borders.
// The frame is known only once the window manager reports it (_NET_FRAME_EXTENTS on X11),
// after the window is shown.

namespace gfx {

// Along one axis: the client area's position that centres client plus borders in the area.
int centred_client_origin(int area_origin, int area_size, int client_size, int border_before,
                          int border_after);

// Along one axis: whether borders around the client fit in the area, as a window manager's
// frame does. Negative borders, or a frame larger than the area, are no frame to centre.
bool frame_fits(int area_size, int client_size, int border_before, int border_after);

}  // namespace gfx
