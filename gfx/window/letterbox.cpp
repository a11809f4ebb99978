#include "gfx/window/letterbox.h"

#include <algorithm>

namespace gfx {
namespace {

struct Span {
    int offset = 0;
    int first = 0;
    int length = 0;
};

// One axis: the image centred in the window, and the part of it the window shows.
Span centred(int window, int image) {
    Span span;
    // Rounded down: a larger window has the odd pixel of border right or below, a smaller one
    // cuts the odd pixel of image from the left or top.
    const int difference = window - image;
    span.offset = difference >= 0 ? difference / 2 : -((-difference + 1) / 2);
    span.first = std::max(0, -span.offset);
    const int last = std::min(image, window - span.offset);  // one past the last shown
    span.length = std::max(0, last - span.first);
    return span;
}

}  // namespace

Letterbox letterbox(int window_width, int window_height, int image_width, int image_height) {
    const Span x = centred(window_width, image_width);
    const Span y = centred(window_height, image_height);
    Letterbox box;
    box.offset_x = x.offset;
    box.offset_y = y.offset;
    box.visible_x = x.first;
    box.visible_y = y.first;
    box.visible_width = x.length;
    box.visible_height = y.length;
    box.fills_window = x.offset <= 0 && y.offset <= 0 && x.offset + image_width >= window_width &&
                       y.offset + image_height >= window_height;
    return box;
}

RowSpan visible_rows(const Letterbox& box, RowSpan rows) {
    if (box.visible_width <= 0) return RowSpan{};
    return RowSpan{std::max(rows.first_row, box.visible_y),
                   std::min(rows.last_row, box.visible_y + box.visible_height - 1)};
}

}  // namespace gfx
