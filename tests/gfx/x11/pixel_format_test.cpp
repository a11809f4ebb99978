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

// A channel's 8 bits at the widths screens have, worked out by hand: cut to the top 5 or 6
// bits; widened to 10 by repeating the top 2 bits below the 8 (0x41 = 01000001 -> 01 0000 0101).
struct ChannelValue {
    std::uint32_t drawn;
    std::uint32_t at_5_bits;
    std::uint32_t at_6_bits;
    std::uint32_t at_10_bits;
};

constexpr ChannelValue channel_values[] = {
    {0x00, 0, 0, 0x000},   {0x01, 0, 0, 0x004},   {0x07, 0, 1, 0x01C},   {0x08, 1, 2, 0x020},
    {0x40, 8, 16, 0x101},  {0x41, 8, 16, 0x105},  {0x7F, 15, 31, 0x1FD}, {0x80, 16, 32, 0x202},
    {0xC0, 24, 48, 0x303}, {0xC3, 24, 48, 0x30F}, {0xF8, 31, 62, 0x3E3}, {0xFF, 31, 63, 0x3FF},
};

// Where a layout puts each channel and at what width.
struct ChannelPlace {
    int shift;
    std::uint32_t ChannelValue::*at;
};

struct ChannelsCase {
    const char* name;
    gfx::PixelLayout layout;
    ChannelPlace red, green, blue;
};

void PrintTo(const ChannelsCase& c, std::ostream* os) {
    *os << c.name;
}

class PixelFormatChannels : public ::testing::TestWithParam<ChannelsCase> {};

// Each value alone in each channel, so that a value or a place wrong in one channel shows.
TEST_P(PixelFormatChannels, PutsEachChannelsValueAtItsWidthInItsPlace) {
    const ChannelsCase& c = GetParam();
    const auto converter = gfx::make_pixel_converter(c.layout);
    ASSERT_TRUE(converter);
    const int bytes = c.layout.bits_per_pixel / 8;
    for (const ChannelValue& v : channel_values) {
        const struct {
            const char* channel;
            gfx::Pixel pixel;
            ChannelPlace place;
        } alone[] = {{"red", 0xFF000000 | v.drawn << 16, c.red},
                     {"green", 0xFF000000 | v.drawn << 8, c.green},
                     {"blue", 0xFF000000 | v.drawn, c.blue}};
        for (const auto& a : alone) {
            std::vector<unsigned char> out(static_cast<std::size_t>(bytes));
            gfx::convert_row(*converter, &a.pixel, 1, out.data());
            EXPECT_EQ(read_pixel(c.layout, out.data()), v.*(a.place.at) << a.place.shift)
                << a.channel << " " << std::hex << v.drawn;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, PixelFormatChannels,
                         ::testing::Values(ChannelsCase{"Rgb565",
                                                        {16, false, 0xF800, 0x07E0, 0x001F},
                                                        {11, &ChannelValue::at_5_bits},
                                                        {5, &ChannelValue::at_6_bits},
                                                        {0, &ChannelValue::at_5_bits}},
                                           ChannelsCase{"Rgb555",
                                                        {16, false, 0x7C00, 0x03E0, 0x001F},
                                                        {10, &ChannelValue::at_5_bits},
                                                        {5, &ChannelValue::at_5_bits},
                                                        {0, &ChannelValue::at_5_bits}},
                                           ChannelsCase{"Rgb30",
                                                        {32, false, 0x3FF00000, 0xFFC00, 0x3FF},
                                                        {20, &ChannelValue::at_10_bits},
                                                        {10, &ChannelValue::at_10_bits},
                                                        {0, &ChannelValue::at_10_bits}},
                                           ChannelsCase{"Bgr30",
                                                        {32, false, 0x3FF, 0xFFC00, 0x3FF00000},
                                                        {0, &ChannelValue::at_10_bits},
                                                        {10, &ChannelValue::at_10_bits},
                                                        {20, &ChannelValue::at_10_bits}}),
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
