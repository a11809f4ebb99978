#pragma once

// Converting one stored BMP row into image pixels. The caller has checked that the row's bytes
// are present, so the loops read without checks: `count` pixels read at most the first
// (count * bits_per_pixel + 7) / 8 bytes, and `count` never exceeds the file's width.

#include <cstddef>
#include <cstdint>

#include "gfx/bmp/bmp_header.h"
#include "gfx/image.h"

namespace gfx {

// Converts the first `count` pixels of the stored row `row` into `out`, as 0xAARRGGBB.
void convert_bmp_row(const BmpFormat& format, const std::uint8_t* row, Pixel* out,
                     std::size_t count);

}  // namespace gfx
