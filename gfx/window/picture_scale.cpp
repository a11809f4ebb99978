#include "gfx/window/picture_scale.h"

#include <algorithm>
#include <cstdint>

namespace gfx {
namespace {

// side * numerator / denominator to the nearest integer, halves up. The scale is already
// within 1..max_picture_scale, so the result fits an int for any side an image may have;
// the product is formed in 64 bits, where it cannot overflow.
int scaled_side(int side, std::int64_t numerator, std::int64_t denominator) {
    return static_cast<int>((2 * side * numerator + denominator) / (2 * denominator));
}

}  // namespace

PictureSize size_at_scale(int width, int height, long numerator, long denominator) {
    std::int64_t n = numerator;
    std::int64_t d = denominator;
    if (n <= 0 || d <= 0 || n < d) n = d = 1;
    if (n / max_picture_scale >= d) {
        n = max_picture_scale;
        d = 1;
    }
    return PictureSize{scaled_side(width, n, d), scaled_side(height, n, d)};
}

PictureSize fitted_size(int window_width, int window_height, int width, int height,
                        PictureSize desktop) {
    if (width <= 0 || height <= 0) return PictureSize{width, height};
    const int whole = std::min({window_width / width, window_height / height, max_picture_scale});
    if (whole < 1) return PictureSize{width, height};
    const PictureSize largest_whole{width * whole, height * whole};
    const bool desktop_fits = desktop.width <= window_width && desktop.height <= window_height;
    if (desktop_fits && desktop.width > largest_whole.width) return desktop;
    return largest_whole;
}

}  // namespace gfx
