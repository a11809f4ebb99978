/*
 * Makes an image filled with one pixel value, or returns nullptr for a side outside
 * 1..max_image_side or when allocation throws bad_alloc.
 */
#include "gfx/image.h"

#include <new>

namespace gfx {

std::unique_ptr<Image> make_image(int width, int height, Pixel fill) {
    if (width <= 0 || height <= 0 || width > max_image_side || height > max_image_side) {
        return nullptr;
    }
    try {
        auto image = std::make_unique<Image>();
        image->width = width;
        image->height = height;
        // Sides of at most 16384 keep the count at most 268435456, so the size_t product cannot
        // overflow.
        image->pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                             fill);
        return image;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace gfx
