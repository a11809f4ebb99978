#pragma once

// Centring the window with its window manager's frame, not just its client area: SDL centres
// the client area, which leaves a decorated window low and to the right by its title bar and
// borders. The frame is known only once the window manager reports it (_NET_FRAME_EXTENTS on
// X11), after the window is shown.

struct SDL_Window;

namespace gfx {

// Along one axis: the client area's position that centres client plus borders in the area.
int centred_client_origin(int area_origin, int area_size, int client_size, int border_before,
                          int border_after);

// Moves the window so that its frame is centred on the first display, if its borders are
// known. Returns whether it did (false: no borders reported yet, or none at all).
bool centre_frame(SDL_Window* window);

}  // namespace gfx
