// make_image's size contract: sides of 1 to 16384 make an image of that size, every pixel the
// fill; any other side makes none, so that no byte count can overflow further on.

#include "gfx/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <ostream>

#include "tests/support/case_name.h"

namespace {

struct SizeCase {
    const char* name;
    int width;
    int height;
    bool made;
};

// Printed as its name, so that a failure names the case and not its bytes.
void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

class MakeImage : public ::testing::TestWithParam<SizeCase> {};

TEST_P(MakeImage, MakesExactlyTheSidesItAccepts) {
    const SizeCase& c = GetParam();
    const auto image = gfx::make_image(c.width, c.height, 0xFF123456);
    ASSERT_EQ(image != nullptr, c.made) << c.width << " x " << c.height;
    if (!image) return;
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    ASSERT_EQ(image->pixels.size(),
              static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height));
    EXPECT_TRUE(std::all_of(image->pixels.begin(), image->pixels.end(),
                            [](gfx::Pixel p) { return p == 0xFF123456; }));
}

// The largest side is 16384; both sides at once would be a gigabyte, so each is tried alone.
INSTANTIATE_TEST_SUITE_P(
    , MakeImage,
    ::testing::Values(
        SizeCase{"one_pixel", 1, 1, true}, SizeCase{"wide_and_short", 427, 1, true},
        SizeCase{"widest", 16384, 1, true}, SizeCase{"tallest", 1, 16384, true},
        SizeCase{"zero_width", 0, 5, false}, SizeCase{"zero_height", 5, 0, false},
        SizeCase{"zero_by_zero", 0, 0, false}, SizeCase{"negative_width", -1, 5, false},
        SizeCase{"negative_height", 5, -1, false}, SizeCase{"lowest_int", INT_MIN, 1, false},
        SizeCase{"one_too_wide", 16385, 1, false}, SizeCase{"one_too_tall", 1, 16385, false},
        SizeCase{"highest_int", INT_MAX, 1, false}),
    case_test::case_name);

// Without a fill the image is opaque magenta, what a picture that never loads shows.
TEST(MakeImageFill, IsOpaqueMagentaUnlessGiven) {
    const auto image = gfx::make_image(3, 2);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(std::all_of(image->pixels.begin(), image->pixels.end(),
                            [](gfx::Pixel p) { return p == 0xFFFF00FF; }));
}

}  // namespace
