#pragma once

// Where the framebuffer goes in a window whose size a window manager may have forced: drawn
// 1:1 and centred, the rest of the window black. Pure arithmetic, so it is tested on its own.

#include "gfx/blit.h"

namespace gfx {

struct Letterbox {
    // The framebuffer's top-left corner in the window (negative when the window is smaller).
    int offset_x = 0;
    int offset_y = 0;
    // The part of the framebuffer that lands inside the window, in framebuffer coordinates;
    // width or height 0 when none does.
    int visible_x = 0;
    int visible_y = 0;
    int visible_width = 0;
    int visible_height = 0;
    // Whether the framebuffer covers the whole window, so there is no border to paint.
    bool fills_window = false;
};

// Sizes must not be negative. With an odd difference the extra pixel of border is right or
// below the image; the extra pixel cut off a too-small window's image is its left or top.
Letterbox letterbox(int window_width, int window_height, int image_width, int image_height);

// The part of framebuffer rows `rows` that the window shows; empty when none of them lands.
RowSpan visible_rows(const Letterbox& box, RowSpan rows);

}  // namespace gfx
