#pragma once

// Framebuffer rows (XRGB8888, the top byte not shown) in the pixel format of an X visual: any
// TrueColor layout of 16, 24 or 32 bits a pixel, in either byte order. The usual 24 and 32-bit
// screens take the rows as they are; other depths get each channel cut to its bits (15, 16-bit)
// or widened by repeating its top bits (30-bit), so that white stays white.

#include <array>
#include <cstdint>
#include <optional>

#include "gfx/image.h"

namespace gfx {

struct PixelLayout {
    int bits_per_pixel = 32;  // 16, 24 or 32
    bool msb_first = false;   // the image's byte order (X's MSBFirst)
    std::uint32_t red_mask = 0xFF0000;
    std::uint32_t green_mask = 0x00FF00;
    std::uint32_t blue_mask = 0x0000FF;
};

struct PixelConverter {
    bool straight = false;  // the rows' own bytes, copied as they are
    int bytes_per_pixel = 4;
    bool msb_first = false;
    // Each channel's 8 bits moved to its place in the pixel.
    std::array<std::uint32_t, 256> red{};
    std::array<std::uint32_t, 256> green{};
    std::array<std::uint32_t, 256> blue{};
};

// nullopt for a layout it cannot write (other pixel sizes, a mask that is empty, not one run of
// bits, or wider than 16 bits).
std::optional<PixelConverter> make_pixel_converter(const PixelLayout& layout);

// Writes `count` pixels of `source` to `destination` (count * bytes_per_pixel bytes).
void convert_row(const PixelConverter& converter, const Pixel* source, int count,
                 unsigned char* destination);

}  // namespace gfx
