#pragma once

// The picture the dpi_change helper shows, and the test that grabs it reads: each pixel's
// colour names its place (red the column, green the row), so that every device pixel of the
// window at any scale says which of the picture's pixels it shows.

#include <cstdint>

namespace numbered_pixels {

inline constexpr int width = 240;
inline constexpr int height = 160;

// 0xRRGGBB; the blue byte keeps the top-left pixel from being black, the window's border.
inline constexpr std::uint32_t colour_at(int x, int y) {
    return static_cast<std::uint32_t>(x) << 16 | static_cast<std::uint32_t>(y) << 8 | 0x5A;
}

}  // namespace numbered_pixels
