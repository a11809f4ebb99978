#pragma once

// Framebuffer rows copied into a window's buffer at the picture's size there: every windowed
// backend copies the rows ScreenLink::take_frame hands it through here. At a whole scale N each
// pixel becomes an exact N x N block; at a fractional one each device pixel shows the
// framebuffer pixel its centre falls on (nearest neighbour), so that at 125-175 % each pixel is
// 1 or 2 device pixels wide and high, always the same ones. Never a blended colour.
//
// Which framebuffer column each device column shows, and where each framebuffer row starts, is
// worked out once per size; a copy then widens each row once and copies the widened row into
// the block's other rows.

#include <cstddef>
#include <vector>

#include "gfx/blit.h"
#include "gfx/image.h"
#include "gfx/window/letterbox.h"
#include "gfx/window/picture_scale.h"

namespace gfx {

// A window's pixels, as its backend holds them.
struct WindowBuffer {
    unsigned char* data = nullptr;  // the window's top-left pixel
    std::ptrdiff_t bytes_per_line = 0;
    int bytes_per_pixel = 4;
    // Null when the buffer's pixels are the framebuffer's own (32 bits, 0x00RRGGBB in the
    // machine's order: Wayland's XRGB8888, a Windows DIB, the usual X visual): each row is then
    // widened in place. Otherwise it writes `count` widened pixels into `row` in the buffer's
    // own format (an X visual of 15, 16 or 30 bits): each row is widened once and converted.
    void (*convert)(const void* context, const Pixel* pixels, int count,
                    unsigned char* row) = nullptr;
    const void* context = nullptr;
};

// The picture at one size in a window of one size: made again when either changes.
struct ScaledRows {
    int image_width = 0;  // the framebuffer's size
    int image_height = 0;
    PictureSize size;  // the picture's in the window, in device pixels
    // Where the picture of that size goes in the window, and the part of it the window shows,
    // in the scaled picture's device pixels.
    Letterbox box;
    int block = 0;  // N when every pixel is an N x N block; 0 for a fractional scale
    // For each column the window shows (box.visible_width of them), the framebuffer column.
    std::vector<int> columns;
    // For each framebuffer row, the first row of the scaled picture that shows it; one more
    // entry after the last, the scaled height. Row y covers [row_starts[y], row_starts[y + 1]).
    std::vector<int> row_starts;
    std::vector<Pixel> widened;  // one widened row, for a buffer in a format of its own
};

// The picture of image_width x image_height drawn at `size`, centred in a window of
// window_width x window_height (sizes not negative).
ScaledRows scaled_rows(int window_width, int window_height, int image_width, int image_height,
                       PictureSize size);

// The window's rows that framebuffer rows `rows` land on, clipped to the window; empty when
// none does.
RowSpan window_rows(const ScaledRows& scaled, RowSpan rows);

// Copies framebuffer rows `rows` into `target`, a buffer of the window's size, where the
// picture goes; the rest of the window is not touched. Returns window_rows(scaled, rows).
RowSpan copy_scaled_rows(ScaledRows& scaled, const Image& framebuffer, RowSpan rows,
                         const WindowBuffer& target);

}  // namespace gfx
