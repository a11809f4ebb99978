#pragma once

// The picture the dpi_change helper shows, and the test that grabs it reads: each pixel's
// colour names its place (red the column, green the row), so that every device pixel of the
// window at any scale says which of the picture's pixels it shows.

#include <cstdint>

namespace numbered_pixels {

inline constexpr int width = 240;
inline constexpr int height = 160;

// The blue byte tells the helper's two pictures apart, the one it shows until it reads s and
// the one it shows after; neither is black, the window's border.
inline constexpr std::uint32_t first_blue = 0x5A;
inline constexpr std::uint32_t last_blue = 0xA5;

// 0xRRGGBB.
inline constexpr std::uint32_t colour_at(int x, int y, std::uint32_t blue) {
    return static_cast<std::uint32_t>(x) << 16 | static_cast<std::uint32_t>(y) << 8 | blue;
}

}  // namespace numbered_pixels
