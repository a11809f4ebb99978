// The picture's size at a desktop's scale, and the size it is drawn at in a window of any size:
// the desktop's when it fits, the largest whole scale that fits when the window is larger.

#include "gfx/window/picture_scale.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

#include "tests/support/case_name.h"

namespace {

struct ScaleCase {
    const char* name;
    long numerator, denominator;
    gfx::PictureSize expected;
};

void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.name;
}

class SizeAtScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(SizeAtScale, RoundsEachSideToTheNearestDevicePixel) {
    const ScaleCase& c = GetParam();
    EXPECT_EQ(gfx::size_at_scale(240, 160, c.numerator, c.denominator), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    , SizeAtScale,
    ::testing::Values(
        ScaleCase{"Dpi96", 96, 96, {240, 160}}, ScaleCase{"Dpi120", 120, 96, {300, 200}},
        ScaleCase{"Dpi144", 144, 96, {360, 240}}, ScaleCase{"Dpi168", 168, 96, {420, 280}},
        ScaleCase{"Dpi192", 192, 96, {480, 320}}, ScaleCase{"Dpi288", 288, 96, {720, 480}},
        // 250 and 166.67 device pixels.
        ScaleCase{"Dpi100", 100, 96, {250, 167}},
        // 242.5 and 161.67: a half rounds up.
        ScaleCase{"Dpi97", 97, 96, {243, 162}},
        // A Wayland fractional scale, in 120ths.
        ScaleCase{"Wayland150", 180, 120, {360, 240}},
        // Below 1 some pixels would be dropped: the picture's own size.
        ScaleCase{"Dpi72", 72, 96, {240, 160}}, ScaleCase{"Zero", 0, 96, {240, 160}},
        ScaleCase{"Negative", -192, 96, {240, 160}}, ScaleCase{"NoDenominator", 192, 0, {240, 160}},
        ScaleCase{"Dpi768", 768, 96, {1920, 1280}},
        ScaleCase{"JustAboveTheLargest", 769, 96, {1920, 1280}},
        ScaleCase{"Huge", LONG_MAX, 1, {1920, 1280}}),
    case_test::case_name);

struct FitCase {
    const char* name;
    int window_width, window_height;
    gfx::PictureSize desktop;
    gfx::PictureSize expected;
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.name;
}

class FittedSize : public ::testing::TestWithParam<FitCase> {};

TEST_P(FittedSize, TheDesktopsSizeOrTheLargestWholeScaleThatFits) {
    const FitCase& c = GetParam();
    EXPECT_EQ(gfx::fitted_size(c.window_width, c.window_height, 240, 160, c.desktop), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    , FittedSize,
    ::testing::Values(
        FitCase{"AsAskedAt1", 240, 160, {240, 160}, {240, 160}},
        FitCase{"AsAskedAt2", 480, 320, {480, 320}, {480, 320}},
        FitCase{"AsAskedAt150", 360, 240, {360, 240}, {360, 240}},
        // Maximised: the largest whole scale, whatever the desktop's.
        FitCase{"MaximisedAt1", 1024, 741, {240, 160}, {960, 640}},
        FitCase{"MaximisedAt2", 1024, 741, {480, 320}, {960, 640}},
        FitCase{"MaximisedAt150", 1024, 741, {360, 240}, {960, 640}},
        // A little larger than asked: the desktop's fractional size still beats 1.
        FitCase{"SlightlyLargerAt150", 400, 260, {360, 240}, {360, 240}},
        // Too small for the desktop's size, large enough for 1.
        FitCase{"NarrowerThanAskedAt2", 479, 320, {480, 320}, {240, 160}},
        FitCase{"LowerThanAskedAt2", 480, 319, {480, 320}, {240, 160}},
        FitCase{"WideButLow", 720, 300, {240, 160}, {240, 160}},
        // Smaller than the picture: its own size, of which the window shows the middle.
        FitCase{"SmallerThanThePicture", 200, 100, {480, 320}, {240, 160}},
        FitCase{"Empty", 0, 0, {240, 160}, {240, 160}},
        // No larger than the largest scale, however large the window.
        FitCase{"Huge", 4000, 3000, {240, 160}, {1920, 1280}}),
    case_test::case_name);

}  // namespace
