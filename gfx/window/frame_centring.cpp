#include "gfx/window/frame_centring.h"

namespace gfx {

int centred_client_origin(int area_origin, int area_size, int client_size, int border_before,
                          int border_after) {
    const int frame_size = border_before + client_size + border_after;
    return area_origin + (area_size - frame_size) / 2 + border_before;
}

}  // namespace gfx
