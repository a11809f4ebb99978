// Framebuffer pixels in the byte layouts of X visuals, byte by byte: the layouts an Xvfb cannot
// show (the other byte order, 24 bits a pixel, swapped channels) as well as the usual ones.

#include "gfx/x11/pixel_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct FormatCase {
    const char* name;
    gfx::PixelLayout layout;
    std::uint32_t value;  // the pixel value 0x12FF8041 must have, within the masks
};

// Printed as its name, so that test listings (and CTest's test names) stay readable and stable.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

// The pixel at `at` read back in the layout's byte order.
std::uint32_t read_pixel(const gfx::PixelLayout& layout, const unsigned char* at) {
    const int bytes = layout.bits_per_pixel / 8;
    std::uint32_t value = 0;
    for (int b = 0; b < bytes; ++b) {
        const int shift = layout.msb_first ? 8 * (bytes - 1 - b) : 8 * b;
        value |= static_cast<std::uint32_t>(at[b]) << shift;
    }
    return value;
}

class PixelFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(PixelFormat, WritesThePixelsBytes) {
    const FormatCase& c = GetParam();
    const auto converter = gfx::make_pixel_converter(c.layout);
    ASSERT_TRUE(converter);
    const int bytes = c.layout.bits_per_pixel / 8;
    const std::uint32_t shown = c.layout.red_mask | c.layout.green_mask | c.layout.blue_mask;
    // Black then the colour, so that the second lands at its own offset; a guard byte after.
    const gfx::Pixel row[2] = {0xFF000000, 0x12FF8041};
    std::vector<unsigned char> out(static_cast<std::size_t>(bytes) * 2 + 1, 0xEE);
    gfx::convert_row(*converter, row, 2, out.data());
    EXPECT_EQ(read_pixel(c.layout, out.data()) & shown, 0u) << "black";
    EXPECT_EQ(read_pixel(c.layout, out.data() + bytes) & shown, c.value);
    EXPECT_EQ(out.back(), 0xEE) << "wrote past the row";
}

// Colour 0x12FF8041: red FF, green 80, blue 41, a top byte that must not show.
INSTANTIATE_TEST_SUITE_P(
    , PixelFormat,
    ::testing::Values(FormatCase{"Xrgb32", {32, false, 0xFF0000, 0xFF00, 0xFF}, 0xFF8041},
                      FormatCase{"Xrgb32MsbFirst", {32, true, 0xFF0000, 0xFF00, 0xFF}, 0xFF8041},
                      FormatCase{"Xbgr32", {32, false, 0xFF, 0xFF00, 0xFF0000}, 0x4180FF},
                      FormatCase{"Rgb24", {24, false, 0xFF0000, 0xFF00, 0xFF}, 0xFF8041},
                      FormatCase{"Rgb24MsbFirst", {24, true, 0xFF0000, 0xFF00, 0xFF}, 0xFF8041},
                      // 5-6-5: 11111 100000 01000
                      FormatCase{"Rgb565", {16, false, 0xF800, 0x07E0, 0x001F}, 0xFC08},
                      FormatCase{"Rgb565MsbFirst", {16, true, 0xF800, 0x07E0, 0x001F}, 0xFC08},
                      // 5-5-5: 11111 10000 01000
                      FormatCase{"Rgb555", {16, false, 0x7C00, 0x03E0, 0x001F}, 0x7E08},
                      // 10-10-10, each channel widened by repeating its top bits: FF -> 3FF, 80 ->
                      // 202, 41 -> 105.
                      FormatCase{"Rgb30", {32, false, 0x3FF00000, 0xFFC00, 0x3FF}, 0x3FF80905}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(PixelFormatRejects, LayoutsItCannotWrite) {
    const gfx::PixelLayout layouts[] = {
        {8, false, 0xE0, 0x1C, 0x03},          // 8 bits a pixel
        {32, false, 0, 0xFF00, 0xFF},          // no red
        {32, false, 0xF0F000, 0xFF00, 0xFF},   // red in two runs
        {16, false, 0xFF0000, 0xFF00, 0xFF},   // masks beyond the pixel
        {32, false, 0xFFFFF000, 0xF00, 0xFF},  // a channel of 20 bits
    };
    for (const gfx::PixelLayout& layout : layouts)
        EXPECT_FALSE(gfx::make_pixel_converter(layout)) << std::hex << layout.red_mask;
}

}  // namespace
