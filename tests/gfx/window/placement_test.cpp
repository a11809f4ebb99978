// Where the framebuffer goes in a window of any size, and where a decorated window goes so
// that its frame is centred: the arithmetic on its own, edge sizes included.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "gfx/window/frame_centring.h"
#include "gfx/window/letterbox.h"

namespace {

struct LetterboxCase {
    const char* name;
    int window_width, window_height;
    gfx::Letterbox expected;
};

// Printed as its name, so that test listings (and CTest's test names) stay readable and stable.
void PrintTo(const LetterboxCase& c, std::ostream* os) {
    *os << c.name;
}

class LetterboxPlacement : public ::testing::TestWithParam<LetterboxCase> {};

TEST_P(LetterboxPlacement, CentresTheImageOneToOneAndClipsItToTheWindow) {
    const LetterboxCase& c = GetParam();
    const gfx::Letterbox box = gfx::letterbox(c.window_width, c.window_height, 240, 160);
    EXPECT_EQ(box.offset_x, c.expected.offset_x);
    EXPECT_EQ(box.offset_y, c.expected.offset_y);
    EXPECT_EQ(box.visible_x, c.expected.visible_x);
    EXPECT_EQ(box.visible_y, c.expected.visible_y);
    EXPECT_EQ(box.visible_width, c.expected.visible_width);
    EXPECT_EQ(box.visible_height, c.expected.visible_height);
    EXPECT_EQ(box.fills_window, c.expected.fills_window);
}

// Expected: offset x, y; visible x, y, width, height; fills the window.
INSTANTIATE_TEST_SUITE_P(
    , LetterboxPlacement,
    ::testing::Values(
        LetterboxCase{"SameSize", 240, 160, {0, 0, 0, 0, 240, 160, true}},
        LetterboxCase{"Fullscreen", 1024, 768, {392, 304, 0, 0, 240, 160, false}},
        // Odd differences: the extra border pixel goes right and below.
        LetterboxCase{"OddlyLarger", 401, 299, {80, 69, 0, 0, 240, 160, false}},
        LetterboxCase{"WiderOnly", 300, 160, {30, 0, 0, 0, 240, 160, false}},
        // Smaller windows show the middle of the picture; the odd pixel is cut left and top.
        LetterboxCase{"Smaller", 100, 60, {-70, -50, 70, 50, 100, 60, true}},
        LetterboxCase{"OddlySmaller", 239, 159, {-1, -1, 1, 1, 239, 159, true}},
        LetterboxCase{"NarrowerButTaller", 200, 200, {-20, 20, 20, 0, 200, 160, false}},
        LetterboxCase{"Empty", 0, 0, {-120, -80, 120, 80, 0, 0, true}}),
    [](const ::testing::TestParamInfo<LetterboxCase>& case_info) {
        return std::string(case_info.param.name);
    });

struct CentringCase {
    const char* name;
    int area_origin, area_size, client_size, border_before, border_after;
    int expected;
};

// Printed as its name, so that test listings (and CTest's test names) stay readable and stable.
void PrintTo(const CentringCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameCentring : public ::testing::TestWithParam<CentringCase> {};

TEST_P(FrameCentring, PlacesTheClientSoThatClientAndBordersAreCentred) {
    const CentringCase& c = GetParam();
    EXPECT_EQ(gfx::centred_client_origin(c.area_origin, c.area_size, c.client_size, c.border_before,
                                         c.border_after),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    , FrameCentring,
    ::testing::Values(CentringCase{"NoBorders", 0, 1024, 240, 0, 0, 392},
                      // icewm's frame on a 1024 x 768 screen: 5 px sides, 24 px title bar.
                      CentringCase{"IcewmAcross", 0, 1024, 240, 5, 5, 392},
                      CentringCase{"IcewmDown", 0, 768, 160, 24, 5, 313},
                      // A second display further along: positions are in desktop coordinates.
                      CentringCase{"DisplayAtAnOffset", 1920, 1280, 240, 1, 1, 2440},
                      // A frame larger than the display still centres, off both edges alike.
                      CentringCase{"FrameLargerThanDisplay", 0, 200, 240, 10, 10, -20}),
    [](const ::testing::TestParamInfo<CentringCase>& case_info) {
        return std::string(case_info.param.name);
    });

// Whether a reported frame is one to centre: a window manager's frame fits the monitor with
// the window in it; any client can report borders that do not.
struct FitCase {
    const char* name;
    int area_size, client_size, border_before, border_after;
    bool fits;
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(FrameFit, OnlyBordersThatFitTheAreaWithTheClientMakeAFrame) {
    const FitCase& c = GetParam();
    EXPECT_EQ(gfx::frame_fits(c.area_size, c.client_size, c.border_before, c.border_after), c.fits);
}

INSTANTIATE_TEST_SUITE_P(
    , FrameFit,
    ::testing::Values(FitCase{"Icewm", 768, 160, 24, 5, true},
                      FitCase{"NoBorders", 480, 160, 0, 0, true},
                      FitCase{"ExactlyTheArea", 640, 240, 200, 200, true},
                      FitCase{"OnePixelTooMany", 640, 240, 200, 201, false},
                      FitCase{"NegativeBefore", 640, 240, -1, 0, false},
                      FitCase{"NegativeAfter", 640, 240, 0, -15728, false},
                      FitCase{"LargerThanAnyScreen", 640, 240, 1 << 20, 1 << 20, false},
                      // Their sum is beyond an int: still too large, not negative.
                      FitCase{"SumOverflowsAnInt", 640, 240, 2147483647, 2147483647, false}),
    [](const ::testing::TestParamInfo<FitCase>& case_info) {
        return std::string(case_info.param.name);
    });

}  // namespace
