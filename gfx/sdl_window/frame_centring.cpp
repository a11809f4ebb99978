/*
 * Works out where a window's client area must go for its decorated frame to be centred on the
 * first display, and moves it there through SDL once border sizes are known.
 */
#include "gfx/sdl_window/frame_centring.h"

#include <SDL.h>

namespace gfx {

int centred_client_origin(int area_origin, int area_size, int client_size, int border_before,
                          int border_after) {
    const int frame_size = border_before + client_size + border_after;
    // For an area at 0 of width 1920, a client of 800 and borders of 2 and 2, the frame is 804, so
    // (1920 - 804) / 2 + 2 = 560.
    return area_origin + (area_size - frame_size) / 2 + border_before;
}

bool centre_frame(SDL_Window* window) {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) return false;
    // All-zero borders mean none reported yet, or no decoration; SDL's own centring then stays.
    if (top == 0 && left == 0 && bottom == 0 && right == 0) return false;
    SDL_Rect area{};
    if (SDL_GetDisplayBounds(0, &area) != 0) return false;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    // SDL places windows by their client area and moves the frame along with it.
    SDL_SetWindowPosition(window, centred_client_origin(area.x, area.w, width, left, right),
                          centred_client_origin(area.y, area.h, height, top, bottom));
    return true;
}

}  // namespace gfx
