// An output's fractional scale from its mode against its logical size (zxdg_output_v1), as a
// compositor without wp_fractional_scale_v1 (sway 1.7) gives it: in 120ths, rounded to the
// nearest, since the logical size is itself the mode over the scale rounded.

#include <gtest/gtest.h>

#include <ostream>

#include "gfx/wayland/wayland_outputs.h"
#include "tests/support/case_name.h"

namespace {

struct Sizes {
    const char* name;
    int mode_side, logical_side;
    int expected;  // in 120ths; 0 for none
};

void PrintTo(const Sizes& c, std::ostream* os) {
    *os << c.name;
}

class ScaleFromSizes : public ::testing::TestWithParam<Sizes> {};

TEST_P(ScaleFromSizes, IsTheModeOverTheLogicalSizeInTheNearest120th) {
    EXPECT_EQ(gfx::scale_from_sizes(GetParam().mode_side, GetParam().logical_side),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    , ScaleFromSizes,
    ::testing::Values(Sizes{"Whole1", 640, 640, 120}, Sizes{"Whole2", 640, 320, 240},
                      // 640 / 1.5 = 426.67, which sway rounds to 427: still 1.5.
                      Sizes{"OneAndAHalfRounded", 640, 427, 180},
                      Sizes{"OneAndAQuarter", 1920, 1536, 150},
                      // 1920 / 1.75 = 1097.1.
                      Sizes{"OneAndThreeQuarters", 1920, 1097, 210}, Sizes{"NoModeYet", 0, 427, 0},
                      Sizes{"NoLogicalSizeYet", 640, 0, 0},
                      Sizes{"NegativeFromACompositor", -640, 427, 0},
                      // Far beyond the largest picture scale: that scale, and no overflow.
                      Sizes{"Huge", 2147483647, 1, 8 * 120}),
    case_test::case_name);

}  // namespace
