// The X11 window at the desktop's scale: Xft.dpi set with xrdb on a private Xvfb makes the client
// area 240 x 160 in the desktop's units and the picture fills it, every pixel matched against the
// tests' own nearest neighbour; on 16-bit screens and without MIT-SHM too. Then sizes another
// client forces: the largest whole scale that fits, centred, black around, nothing stale; shown
// again after an Expose from the window's own copy. Each case opens the facility's screen in this
// process on a private Xvfb of its own.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/facility.h"
#include "tests/gfx/x11/open_screen.h"
#include "tests/support/case_name.h"
#include "tests/support/chosen_backend.h"
#include "tests/support/eventually.h"
#include "tests/support/helper_process.h"
#include "tests/support/nearest_neighbour.h"
#include "tests/support/x11_session.h"

namespace {

using namespace std::chrono_literals;
using test_support::eventually;

constexpr auto patience = 5s;
constexpr int image_width = 240, image_height = 160;
const char* const title = "gfx_x11_scale_tests";

// A frame in which every pixel differs from its four neighbours. `rich`: every pixel its own
// colour (x in red, y in green), for screens that show 8 bits a channel; otherwise one of the
// eight colours of full and empty channels, which every screen shows exactly.
gfx::Image test_frame(bool rich, int seed) {
    gfx::Image frame{image_width, image_height,
                     std::vector<gfx::Pixel>(std::size_t{image_width} * image_height)};
    for (int y = 0; y < image_height; ++y)
        for (int px = 0; px < image_width; ++px) {
            gfx::Pixel rgb = 0;
            if (rich) {
                rgb = static_cast<gfx::Pixel>(px) << 16 | static_cast<gfx::Pixel>(y) << 8 |
                      static_cast<gfx::Pixel>((px * 7 + y * 13 + seed * 101) & 0xFF);
            } else {
                const int colour = (px * 5 + y * 3 + seed) % 8;
                rgb = (colour & 4 ? 0xFF0000 : 0) | (colour & 2 ? 0x00FF00 : 0) |
                      (colour & 1 ? 0x0000FF : 0);
            }
            frame.at(px, y) = static_cast<gfx::Pixel>(px * 3 + y) << 24 | rgb;  // top byte unseen
        }
    return frame;
}

void show_frame(const gfx::Image& frame) {
    gfx::lock_screen();
    gfx::put_image(gfx::screen, 0, 0, &frame, gfx::PutMode::opaque);
    gfx::unlock_screen(-1, -1);
}

struct Placement {
    int width, height;  // the picture's, in the window
    int x, y;           // its top-left corner in the window
};

// Whether the window is `window_width` x `window_height` and shows `frame` at `at` by nearest
// neighbour, every other pixel black; says where it does not.
::testing::AssertionResult shows(const x11_test::WindowPixels& grab, int window_width,
                                 int window_height, const gfx::Image& frame, Placement at) {
    if (grab.width != window_width || grab.height != window_height)
        return ::testing::AssertionFailure()
               << "window " << grab.width << "x" << grab.height << ", expected " << window_width
               << "x" << window_height;
    const auto columns = test_support::nearest_sources(at.width, image_width);
    const auto rows = test_support::nearest_sources(at.height, image_height);
    for (int y = 0; y < grab.height; ++y)
        for (int px = 0; px < grab.width; ++px) {
            const int sx = px - at.x, sy = y - at.y;
            const bool inside = sx >= 0 && sy >= 0 && sx < at.width && sy < at.height;
            const std::uint32_t want = inside ? frame.at(columns[static_cast<std::size_t>(sx)],
                                                         rows[static_cast<std::size_t>(sy)]) &
                                                    0xFFFFFF
                                              : 0;
            if (grab.at(px, y) != want) {
                std::ostringstream out;
                out << "at (" << px << ", " << y << ") shown " << std::hex << grab.at(px, y)
                    << ", expected " << want << (inside ? "" : " (black, outside the picture)");
                return ::testing::AssertionFailure() << out.str();
            }
        }
    return ::testing::AssertionSuccess();
}

// Waits until the window shows `frame` so; the last difference when it never does.
::testing::AssertionResult comes_to_show(x11_test::X11Session& x, x11_test::WindowId window,
                                         int window_width, int window_height,
                                         const gfx::Image& frame, Placement at) {
    ::testing::AssertionResult last = ::testing::AssertionFailure() << "no grab";
    const bool same = eventually(
        [&] {
            const auto grab = x.grab(window);
            if (!grab) return false;
            last = shows(*grab, window_width, window_height, frame, at);
            return static_cast<bool>(last);
        },
        patience);
    return same ? ::testing::AssertionSuccess() : last;
}

// ---- The client area and the picture at the desktop's scale ----

struct DesktopCase {
    const char* name;
    const char* resources;  // loaded with xrdb before the window opens
    const char* screen;     // Xvfb's -screen argument
    std::vector<std::string> extra_arguments;
    int width, height;  // the client area, in device pixels
};

void PrintTo(const DesktopCase& c, std::ostream* os) {
    *os << c.name;
}

class DesktopScale : public ::testing::TestWithParam<DesktopCase> {};

TEST_P(DesktopScale, TheClientAreaIsThePictureInTheDesktopsUnitsEveryPixelSharp) {
    const DesktopCase& c = GetParam();
    x11_test::ServerOptions options;
    options.screen = c.screen;
    options.extra_arguments = c.extra_arguments;
    x11_test::X11Session x(options);
    ASSERT_TRUE(x.ok()) << x.error();
    if (!x11_test::installed("xrdb")) GTEST_SKIP() << "xrdb is not installed";
    ASSERT_TRUE(x.load_resources(c.resources));
    const x11_test::OpenScreen screen(x, title, patience, image_width, image_height);
    ASSERT_TRUE(screen.window()) << "no window";
    const auto geometry = x.geometry(*screen.window());
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->width, c.width);
    EXPECT_EQ(geometry->height, c.height);

    const bool rich = std::string(c.screen).ends_with("x24");
    gfx::Image frame = test_frame(rich, 0);
    show_frame(frame);
    const Placement whole{c.width, c.height, 0, 0};
    EXPECT_TRUE(comes_to_show(x, *screen.window(), c.width, c.height, frame, whole));

    // Then a band of rows alone: the rest stays as it was.
    const gfx::Image next = test_frame(rich, 1);
    gfx::Image band = *gfx::make_image(image_width, 20);
    for (int y = 70; y < 90; ++y)
        for (int px = 0; px < image_width; ++px)
            band.at(px, y - 70) = frame.at(px, y) = next.at(px, y);
    gfx::lock_screen();
    gfx::put_image(gfx::screen, 0, 70, &band, gfx::PutMode::opaque);
    gfx::unlock_screen(70, 89);
    EXPECT_TRUE(comes_to_show(x, *screen.window(), c.width, c.height, frame, whole));
}

INSTANTIATE_TEST_SUITE_P(
    , DesktopScale,
    ::testing::Values(
        DesktopCase{"Dpi192", "Xft.dpi:\t192\n", "640x480x24", {}, 480, 320},
        DesktopCase{"Dpi144", "Xft.dpi:\t144\n", "640x480x24", {}, 360, 240},
        DesktopCase{"Dpi120", "Xft.dpi:\t120\n", "640x480x24", {}, 300, 200},
        DesktopCase{"Dpi168", "Xft.dpi:\t168\n", "640x480x24", {}, 420, 280},
        DesktopCase{"Dpi96", "Xft.dpi:\t96\n", "640x480x24", {}, 240, 160},
        // As a desktop leaves them: other settings around it, the last line deciding.
        DesktopCase{"AmongOtherResources",
                    "Xcursor.size:\t48\nXft.antialias:\t1\nXft.dpi:\t96\nXft.dpi:\t192\n"
                    "Xft.hinting:\t1\n",
                    "640x480x24",
                    {},
                    480,
                    320},
        DesktopCase{"NoDpi", "Xcursor.size:\t48\nXft.antialias:\t1\n", "640x480x24", {}, 240, 160},
        DesktopCase{"Dpi192Depth16", "Xft.dpi:\t192\n", "640x480x16", {}, 480, 320},
        DesktopCase{"Dpi144Depth16WithoutSharedMemory",
                    "Xft.dpi:\t144\n",
                    "640x480x16",
                    {"-extension", "MIT-SHM"},
                    360,
                    240},
        DesktopCase{"Dpi192WithoutSharedMemory",
                    "Xft.dpi:\t192\n",
                    "640x480x24",
                    {"-extension", "MIT-SHM"},
                    480,
                    320}),
    case_test::case_name);

// ---- Sizes another client forces ----

struct ForcedCase {
    const char* name;
    int width, height;   // the window's, forced
    Placement expected;  // the picture in it, worked out by hand
};

TEST(ForcedSizes, TheLargestWholeScaleThatFitsCentredWithNothingStale) {
    // Large enough that the window, centred at 2x, stays on it at every size below (a grab
    // needs the whole window on the screen).
    x11_test::ServerOptions options;
    options.screen = "2560x1800x24";
    x11_test::X11Session x(options);
    ASSERT_TRUE(x.ok()) << x.error();
    if (!x11_test::installed("xrdb")) GTEST_SKIP() << "xrdb is not installed";
    ASSERT_TRUE(x.load_resources("Xft.dpi:\t192\n"));
    const x11_test::OpenScreen screen(x, title, patience, image_width, image_height);
    ASSERT_TRUE(screen.window()) << "no window";
    const x11_test::WindowId window = *screen.window();
    const gfx::Image frame = test_frame(true, 3);
    show_frame(frame);
    ASSERT_TRUE(comes_to_show(x, window, 480, 320, frame, {480, 320, 0, 0}));

    // One frame only: each size shows it from the framebuffer as it stands, undrawn since.
    const ForcedCase sizes[] = {
        // 4x: 960 x 640, with 20 and 30 pixels of black around.
        {"Larger", 1000, 700, {960, 640, 20, 30}},
        // 2x no longer fits, 1x does: odd differences leave the extra pixel right and below.
        {"SmallerThanAsked", 301, 201, {240, 160, 30, 20}},
        // Larger again than any whole scale, but not by one on either side.
        {"OddlyLarger", 1201, 961, {1200, 800, 0, 80}},
        {"BackAsAsked", 480, 320, {480, 320, 0, 0}},
    };
    for (const ForcedCase& forced : sizes) {
        SCOPED_TRACE(forced.name);
        ASSERT_TRUE(x.resize(window, forced.width, forced.height));
        EXPECT_TRUE(comes_to_show(x, window, forced.width, forced.height, frame, forced.expected));
    }

    // Enlarged while the program holds the lock: the window comes to show the frame once it lets
    // go, though it marks nothing new; meanwhile an Expose shows no stale picture.
    gfx::lock_screen();
    ASSERT_TRUE(x.resize(window, 1000, 700));
    ASSERT_TRUE(x.cover(window, 50ms));
    const auto while_held = x.grab(window);
    gfx::unlock_screen(0, 0);
    ASSERT_TRUE(while_held);
    for (std::uint32_t rgb : while_held->rgb)
        if (rgb != 0) {
            ADD_FAILURE() << "while the lock was held the window showed " << std::hex << rgb
                          << ", not black";
            break;
        }
    EXPECT_TRUE(comes_to_show(x, window, 1000, 700, frame, {960, 640, 20, 30}));

    // Covered and uncovered while the program holds the lock: shown again from the window's
    // own copy, black around included.
    gfx::lock_screen();
    const bool covered = x.cover(window, 50ms);
    const bool shown_again = comes_to_show(x, window, 1000, 700, frame, {960, 640, 20, 30});
    gfx::unlock_screen(0, 0);
    ASSERT_TRUE(covered);
    EXPECT_TRUE(shown_again) << "the covered part stayed white or black";
}

}  // namespace
