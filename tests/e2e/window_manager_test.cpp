// The program under a real window manager (icewm: it decorates windows and, asked for
// fullscreen, enlarges them): its title and size, its frame centred on the screen, close
// requests that leave it running, minimise and restore, and sizes the window manager forces,
// which must show the picture at the largest whole scale that fits, in the middle, with black
// all around.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/art_directory.h"
#include "tests/e2e/frame_matcher.h"
#include "tests/e2e/program_process.h"
#include "tests/e2e/silent_exit.h"
#include "tests/support/eventually.h"
#include "tests/support/helper_process.h"
#include "tests/support/x11_session.h"

namespace {

using namespace std::chrono_literals;

// The screen size `big_screen` gives the server; the centring test measures the frame's place
// against it, and a fullscreen window takes this size.
constexpr int screen_width = 1024, screen_height = 768;
// The size the program's window keeps when nothing forces it; the scale of a grab is counted in
// whole multiples of this.
constexpr int picture_width = 240, picture_height = 160;

using test_support::eventually;

// Builds a 24-bit screen of the size above, as "1024x768x24".
x11_test::ServerOptions big_screen() {
    x11_test::ServerOptions options;
    options.screen = std::to_string(screen_width) + "x" + std::to_string(screen_height) + "x24";
    return options;
}

class UnderWindowManager : public ::testing::Test {
  protected:
    // The order matters: icewm must be running before the program starts, so that it manages the
    // window from its first mapping. Each ASSERT that fails ends SetUp, and gtest then skips the
    // test body. The final wait means every test begins with a picture already drawn.
    void SetUp() override {
        ASSERT_TRUE(x.ok()) << x.error();
        if (!x11_test::installed("icewm")) GTEST_SKIP() << "icewm is not installed";
        // icewm gets only DISPLAY, which points it at this session's server.
        wm = std::make_unique<x11_test::HelperProcess>(
            std::vector<std::string>{"icewm"},
            std::map<std::string, std::string>{{"DISPLAY", x.display_name()}});
        ASSERT_TRUE(eventually([&] { return x.window_manager_running(); }, 10s))
            << "icewm did not start";
        auto loaded = e2e::load_art(UNICORN_ASSETS_DIR);
        ASSERT_TRUE(loaded);
        art = std::move(*loaded);
        // The program runs in `dir`, which was made from the assets at fixture construction, so it
        // finds its art there.
        program = std::make_unique<e2e::ProgramProcess>(
            e2e::on_x_display(UNICORN_EXECUTABLE, dir.path(), x.display_name()));
        ASSERT_TRUE(program->started());
        const auto found = x.find_window("unicorn", 10s);
        ASSERT_TRUE(found) << "no window titled \"unicorn\"";
        window = *found;
        ASSERT_TRUE(eventually([&] { return whole_frame_shown(); }, 5s))
            << "no whole frame within 5 s of the window opening";
    }

    // Whether the window shows one whole frame of the animation, at the largest whole scale
    // that fits (1 where none larger does) and centred in it, and every other pixel black. Says
    // what is wrong in `why`.
    bool whole_frame_shown(std::string* why = nullptr) {
        const auto grab = x.grab(window);
        if (!grab) {
            if (why) *why = "the window could not be grabbed";
            return false;
        }
        // Fullscreen on 1024x768 gives min(1024/240, 768/160) = min(4, 4) = 4: a 960x640 picture
        // at left 32, top 64. For 401x299 the scale is 1: a 240x160 picture at left 80, top 69,
        // with margins of 80 and 81 across and 69 and 70 down.
        const int scale =
            std::max(1, std::min(grab->width / picture_width, grab->height / picture_height));
        const int width = picture_width * scale, height = picture_height * scale;
        const int left = (grab->width - width) / 2;
        const int top = (grab->height - height) / 2;
        std::ostringstream problem;
        if (!e2e::identify_scaled_frame(art, e2e::crop(*grab, left, top, width, height)))
            problem << "no whole frame at " << scale << "x in the middle of the " << grab->width
                    << "x" << grab->height << " window";
        // The black check runs only when the frame matched, and it stops at the first bad pixel:
        // `break` leaves the row, and the non-empty `problem` ends the outer loop.
        for (int y = 0; y < grab->height && problem.str().empty(); ++y) {
            for (int x_ = 0; x_ < grab->width; ++x_) {
                const bool inside = x_ >= left && x_ < left + width && y >= top && y < top + height;
                // `at` yields the pixel as one number, and black is 0.
                if (!inside && grab->at(x_, y) != 0) {
                    problem << "pixel (" << x_ << ", " << y << ") outside the picture is "
                            << std::hex << grab->at(x_, y) << ", not black";
                    break;
                }
            }
        }
        if (problem.str().empty()) return true;
        // Only a failure writes the grab out, and its path goes into the message.
        if (why) *why = problem.str() + "; grab written to " + e2e::write_ppm(*grab, "wm-grab");
        return false;
    }

    // Takes `grabs` samples 23 ms apart. Each is an EXPECT, so every bad sample is reported, not
    // only the first.
    void expect_whole_frames(int grabs) {
        for (int i = 0; i < grabs; ++i) {
            std::string why;
            EXPECT_TRUE(whole_frame_shown(&why)) << why;
            std::this_thread::sleep_for(23ms);
        }
    }

    // Asks the window manager to activate the window and waits until it has the focus.
    void activate() {
        ASSERT_TRUE(x.request_activate(window));
        // Keys typed later go to the focused window, so the wait must end with this window
        // focused.
        ASSERT_TRUE(eventually([&] { return x.focused_window() == window; }, 5s))
            << "the window manager never gave the window the focus";
    }

    // The sprite's place in the frame the window shows, nullopt when no whole frame.
    std::optional<int> sprite_x() {
        // Uses the same scale and centring as `whole_frame_shown` but checks no border pixels. It
        // returns only where the matched frame puts the sprite.
        const auto grab = x.grab(window);
        if (!grab) return std::nullopt;
        const int scale =
            std::max(1, std::min(grab->width / picture_width, grab->height / picture_height));
        const auto frame = e2e::identify_scaled_frame(
            art, e2e::crop(*grab, (grab->width - picture_width * scale) / 2,
                           (grab->height - picture_height * scale) / 2, picture_width * scale,
                           picture_height * scale));
        if (!frame) return std::nullopt;
        return frame->sprite_x;
    }

    // Escape must end the program with status 0 within 2 s. Activating first makes sure the key
    // reaches it.
    void expect_ends_with_escape() {
        activate();
        ASSERT_TRUE(x.tap_key("Escape", 40ms));
        EXPECT_TRUE(e2e::ended_silently_with(*program, 0, 2s));
    }

    // Members are built in declaration order, so the X server exists before icewm or the program
    // is started in SetUp.
    x11_test::X11Session x{big_screen()};
    std::unique_ptr<x11_test::HelperProcess> wm;
    e2e::ArtDirectory dir{UNICORN_ASSETS_DIR};
    e2e::Art art;
    std::unique_ptr<e2e::ProgramProcess> program;
    // Stays 0 until SetUp finds the window.
    x11_test::WindowId window = 0;
};

TEST_F(UnderWindowManager, TitledFixedSizeWithItsDecoratedFrameCentredOnTheScreen) {
    EXPECT_EQ(x.window_title(window), "unicorn");
    const auto client = x.geometry(window);
    ASSERT_TRUE(client);
    EXPECT_EQ(client->width, picture_width);
    EXPECT_EQ(client->height, picture_height);
    const auto extents = x.frame_extents(window);
    ASSERT_TRUE(extents) << "icewm reported no frame";
    // Index 2 is the top extent; without a title bar, a frame and a bare client could not be told
    // apart.
    ASSERT_GT((*extents)[2], 0) << "a frame without a title bar proves nothing here";
    // The frame is the client plus the extents (left, right, top, bottom); centred, it leaves
    // equal margins, to a pixel for odd differences.
    const auto frame_origin = [&] {
        // Reads the geometry on each call, because the window manager may still be moving the
        // window after it first maps.
        const auto g = x.geometry(window);
        return std::pair{g->x - static_cast<int>((*extents)[0]),
                         g->y - static_cast<int>((*extents)[2])};
    };
    // With extents of, say, 4, 4, 24 and 4, the frame is 248x188, so centred means (1024-248)/2 =
    // 388 and (768-188)/2 = 290.
    const int frame_width = picture_width + static_cast<int>((*extents)[0] + (*extents)[1]);
    const int frame_height = picture_height + static_cast<int>((*extents)[2] + (*extents)[3]);
    const int want_x = (screen_width - frame_width) / 2;
    const int want_y = (screen_height - frame_height) / 2;
    EXPECT_TRUE(eventually(
        [&] {
            const auto [fx, fy] = frame_origin();
            return std::abs(fx - want_x) <= 1 && std::abs(fy - want_y) <= 1;
        },
        3s))
        << "frame at " << frame_origin().first << ", " << frame_origin().second << "; centred is "
        << want_x << ", " << want_y;
    expect_ends_with_escape();
}

TEST_F(UnderWindowManager, CloseRequestsThroughTheWindowManagerLeaveItRunning) {
    // Two close requests: one sent through the window manager's protocol, then Alt+F4 typed with
    // Alt held around the F4 tap.
    ASSERT_TRUE(x.request_close(window));
    activate();
    ASSERT_TRUE(x.key_down("Alt_L"));
    ASSERT_TRUE(x.tap_key("F4", 40ms));
    ASSERT_TRUE(x.key_up("Alt_L"));
    // An arrow after them: once it steers, the program has read them all.
    ASSERT_TRUE(x.key_down("Right"));
    // A missing frame counts as 0, so the wait keeps polling until the sprite has moved past 100.
    EXPECT_TRUE(eventually([&] { return sprite_x().value_or(0) > 100; }, 10s))
        << "the arrow after the close requests never steered";
    ASSERT_TRUE(x.key_up("Right"));
    // After everything, the program must still run, its window must exist, and it must keep
    // drawing whole frames.
    EXPECT_TRUE(program->running());
    EXPECT_TRUE(x.window_exists(window));
    expect_whole_frames(5);
    expect_ends_with_escape();
}

TEST_F(UnderWindowManager, MinimisedThenRestoredShowsWholeFramesAgain) {
    ASSERT_TRUE(x.request_minimise(window));
    // A minimised window cannot be grabbed, so a failing grab is the sign that it went away.
    ASSERT_TRUE(eventually([&] { return !x.grab(window); }, 3s)) << "the window stayed shown";
    // Activation is what brings the minimised window back.
    ASSERT_TRUE(x.request_activate(window));
    ASSERT_TRUE(eventually([&] { return whole_frame_shown(); }, 3s));
    expect_whole_frames(10);
    expect_ends_with_escape();
}

// `force` and `undo` each return whether the request was sent; the test then waits for the window
// manager to act on it.
struct ForcedSize {
    const char* name;
    std::function<bool(x11_test::X11Session&, x11_test::WindowId)> force;
    std::function<bool(x11_test::X11Session&, x11_test::WindowId)> undo;
};

// Printed as its name, so that test listings (and CTest's test names) stay readable and stable.
void PrintTo(const ForcedSize& c, std::ostream* os) {
    *os << c.name;
}

class ForcedSizes : public UnderWindowManager, public ::testing::WithParamInterface<ForcedSize> {};

TEST_P(ForcedSizes, PictureTakesTheLargestWholeScaleCentredWithBlackAroundAndComesBackWhole) {
    ASSERT_TRUE(GetParam().force(x, window));
    ASSERT_TRUE(eventually(
        [&] {
            const auto g = x.geometry(window);
            // Either dimension larger is enough, since a forced size need not grow both.
            return g && (g->width > picture_width || g->height > picture_height);
        },
        3s))
        << "icewm did not enlarge the window";
    ASSERT_TRUE(eventually([&] { return whole_frame_shown(); }, 3s));
    expect_whole_frames(10);
    ASSERT_TRUE(GetParam().undo(x, window));
    ASSERT_TRUE(eventually(
        [&] {
            const auto g = x.geometry(window);
            // Undoing must restore exactly 240x160, not just some smaller size.
            return g && g->width == picture_width && g->height == picture_height;
        },
        3s))
        << "the window did not come back to its size";
    ASSERT_TRUE(eventually([&] { return whole_frame_shown(); }, 3s));
    expect_whole_frames(10);
    expect_ends_with_escape();
}

// An empty prefix, and names taken from `name`, keep the case names as just "Fullscreen" and
// "ResizedByAnotherClient".
INSTANTIATE_TEST_SUITE_P(
    , ForcedSizes,
    ::testing::Values(ForcedSize{"Fullscreen",
                                 [](x11_test::X11Session& x, x11_test::WindowId w) {
                                     return x.request_state(w, true, "_NET_WM_STATE_FULLSCREEN");
                                 },
                                 [](x11_test::X11Session& x, x11_test::WindowId w) {
                                     return x.request_state(w, false, "_NET_WM_STATE_FULLSCREEN");
                                 }},
                      ForcedSize{"ResizedByAnotherClient",
                                 [](x11_test::X11Session& x, x11_test::WindowId w) {
                                     // Odd sizes leave margins that differ by one pixel on each
                                     // axis, which tests the rounding of the centring.
                                     return x.resize(w, 401, 299);
                                 },
                                 [](x11_test::X11Session& x, x11_test::WindowId w) {
                                     return x.resize(w, picture_width, picture_height);
                                 }}),
    [](const ::testing::TestParamInfo<ForcedSize>& case_info) {
        return std::string(case_info.param.name);
    });

}  // namespace
