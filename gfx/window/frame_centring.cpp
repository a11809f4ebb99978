#include "gfx/window/frame_centring.h"

namespace gfx {

int centred_client_origin(int area_origin, int area_size, int client_size, int border_before,
                          int border_after) {
    const int frame_size = border_before + client_size + border_after;
    return area_origin + (area_size - frame_size) / 2 + border_before;
}

bool frame_fits(int area_size, int client_size, int border_before, int border_after) {
    if (border_before < 0 || border_after < 0 || client_size < 0) return false;
    // In 64 bits: each is an int, so their sum cannot overflow there.
    const long long frame_size = static_cast<long long>(border_before) + client_size + border_after;
    return frame_size <= area_size;
}

}  // namespace gfx
