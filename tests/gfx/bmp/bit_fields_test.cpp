/*
 * Checks gfx::make_bit_field, which turns a BMP channel mask into a field with a shift, and
 * gfx::scale_field, which brings a pixel's field value to 0-255. A table of masks from 1 to 32
 * bits gives hand-worked scaled values, and zero and gapped masks pin the edge rules. Whole 16-
 * and 32-bit files built with bmp_test::build show the same scaling through decode_bmp.
 */
#include "gfx/bmp/bit_fields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gfx/bmp/bmp_decode.h"
#include "tests/gfx/pixel_compare.h"
#include "tests/support/bmp_writer.h"

namespace gfx_test {
namespace {

// A field's values and what they scale to, worked out by hand: round(v * 255 / (2^bits - 1)).
struct ScaleCase {
    const char* name;
    std::uint32_t mask;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> value_scaled;  // field value, 0-255
};

// Worked for five bits: 15 * 255 / 31 is 123.4, giving 123, and 16 gives 131.6, so 132. The 32-bit
// pairs 8421504 and 8421505 sit just below and just above half a step, giving 0 and 1.
const ScaleCase scale_cases[] = {
    {"one_bit", 0x00000001, {{0, 0}, {1, 255}}},
    {"one_bit_top", 0x80000000, {{0, 0}, {1, 255}}},
    {"two_bits", 0x0000000C, {{0, 0}, {1, 85}, {2, 170}, {3, 255}}},
    {"five_bits", 0x00007C00, {{0, 0}, {1, 8}, {15, 123}, {16, 132}, {31, 255}}},
    {"six_bits", 0x000007E0, {{0, 0}, {1, 4}, {31, 125}, {32, 130}, {63, 255}}},
    {"eight_bits", 0x0000FF00, {{0, 0}, {1, 1}, {128, 128}, {255, 255}}},
    {"eight_bits_top", 0xFF000000, {{0, 0}, {127, 127}, {255, 255}}},
    {"ten_bits", 0x3FF00000, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {511, 127}, {1023, 255}}},
    {"sixteen_bits", 0xFFFF0000, {{0, 0}, {128, 0}, {129, 1}, {32768, 128}, {65535, 255}}},
    {"thirty_two_bits",
     0xFFFFFFFF,
     {{0, 0}, {8421504, 0}, {8421505, 1}, {0x80000000, 128}, {0xFFFFFFFF, 255}}},
};

TEST(BitFields, FieldsOfEveryWidthScaleToTheFullRange) {
    for (const ScaleCase& c : scale_cases) {
        SCOPED_TRACE(c.name);
        const auto field = gfx::make_bit_field(c.mask);
        ASSERT_TRUE(field.has_value());
        for (const auto& [value, scaled] : c.value_scaled) {
            // Each value is moved into the mask's place by the shift make_bit_field reported, so
            // that shift is checked along with the scale.
            const int shift = field->shift;
            EXPECT_EQ(gfx::scale_field(*field, value << shift), scaled) << "value " << value;
            // Bits outside the mask do not leak in.
            EXPECT_EQ(gfx::scale_field(*field, (value << shift) | ~c.mask), scaled);
        }
    }
}

// An empty mask is accepted, not refused, and reads as 0 whatever the pixel.
TEST(BitFields, ZeroMaskGivesZero) {
    const auto field = gfx::make_bit_field(0);
    ASSERT_TRUE(field.has_value());
    EXPECT_EQ(gfx::scale_field(*field, 0xFFFFFFFF), 0u);
}

TEST(BitFields, NonContiguousMasksAreRefused) {
    // Each mask has a gap between set bits; the last is 0xFFFFFFEE, with bits 0 and 4 clear.
    for (std::uint32_t mask : {0x00000005u, 0x80000001u, 0x0F0F0000u, 0xFFFFFFFEu ^ 0x10u}) {
        EXPECT_FALSE(gfx::make_bit_field(mask).has_value()) << hex(mask);
    }
}

// The same scaling seen through whole files: 16- and 32-bit pixels with odd masks, including
// zero masks, a mask at the top bit, and 16-bit masks with bits above the pixel.
TEST(BitFields, FilesDecodeWithTheirMasks) {
    struct Case {
        const char* name;
        std::uint32_t header_size;
        std::uint16_t bits;
        std::uint32_t r, g, b, a;
        std::uint32_t stored;
        gfx::Pixel expected;
    };
    // Worked for 565_mid: 0x8410 holds red 16 of 5 bits, green 32 of 6 bits and blue 16, scaling
    // to 0x84, 0x82 and 0x84; with no alpha mask the top byte is 0xFF. In the 16-bit mask_above
    // case the red bits lie above the pixel and read as 0.
    const Case cases[] = {
        {"565_white", 40, 16, 0xF800, 0x07E0, 0x001F, 0, 0xFFFF, 0xFFFFFFFF},
        {"565_mid", 40, 16, 0xF800, 0x07E0, 0x001F, 0, 0x8410, 0xFF848284},
        {"444_with_4_bit_alpha", 108, 16, 0x0F00, 0x00F0, 0x000F, 0xF000, 0x7F80, 0x77FF8800},
        {"blue_only", 40, 16, 0, 0, 0x001F, 0, 0xFFFF, 0xFF0000FF},
        {"all_zero_masks", 40, 32, 0, 0, 0, 0, 0xFFFFFFFF, 0xFF000000},
        {"one_bit_red_at_top", 40, 32, 0x80000000, 0x00FF0000, 0, 0, 0x80FF0000, 0xFFFFFF00},
        {"mask_above_16_bits_cut", 40, 16, 0xFFFF0000, 0x0000001F, 0, 0, 0xFFFF, 0xFF00FF00},
        {"ten_ten_ten_two_alpha", 124, 32, 0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000,
         0x7FF003FF, 0x55FF00FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bmp_test::BmpDescription d;
        d.header_size = c.header_size;
        d.bits_per_pixel = c.bits;
        // Compression 3 makes the decoder read the masks.
        d.compression = 3;
        d.red_mask = c.r;
        d.green_mask = c.g;
        d.blue_mask = c.b;
        d.alpha_mask = c.a;
        d.pixels = {c.stored};
        // Filled with another value first, so a pixel the decoder never writes shows up.
        gfx::Image image = filled(1, 1, 0x12345678);
        EXPECT_EQ(gfx::decode_bmp(bmp_test::build(d), image), gfx::LoadResult::ok);
        EXPECT_EQ(hex(image.at(0, 0)), hex(c.expected));
    }
}

}  // namespace
}  // namespace gfx_test
