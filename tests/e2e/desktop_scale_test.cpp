// The real program on desktops of other scales: Xft.dpi set with xrdb makes its client area
// 240 x 160 in the desktop's units (480 x 320 at 192 dpi, 360 x 240 at 144), every grab an
// exact frame of the animation scaled by the tests' own nearest neighbour; without it 240 x 160
// as before. Under openbox, maximised, it shows the largest whole scale that fits, centred,
// black around, and comes back whole when restored.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/art_directory.h"
#include "tests/e2e/frame_matcher.h"
#include "tests/e2e/program_process.h"
#include "tests/e2e/silent_exit.h"
#include "tests/support/case_name.h"
#include "tests/support/eventually.h"
#include "tests/support/helper_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_session.h"

namespace {

using namespace std::chrono_literals;
using test_support::eventually;

constexpr int picture_width = 240, picture_height = 160;

struct Desktop {
    const char* name;
    const char* resources;  // loaded with xrdb before the program starts; "" for none
    int width, height;      // the client area it should get
};

void PrintTo(const Desktop& c, std::ostream* os) {
    *os << c.name;
}

class ScaledProgram : public ::testing::TestWithParam<Desktop> {
  protected:
    // The program started on a 1024 x 768 screen of the desktop's scale, under openbox when
    // `window_manager`, until its first whole frame.
    void start(bool window_manager) {
        ASSERT_TRUE(x.ok()) << x.error();
        if (!x11_test::installed("xrdb")) GTEST_SKIP() << "xrdb is not installed";
        if (*GetParam().resources != '\0') {
            ASSERT_TRUE(x.load_resources(GetParam().resources));
        }
        if (window_manager) {
            if (!x11_test::installed("openbox")) GTEST_SKIP() << "openbox is not installed";
            // openbox keeps a log and its sessions in its cache folder: one of its own.
            ASSERT_FALSE(cache.path().empty());
            wm = std::make_unique<x11_test::HelperProcess>(
                std::vector<std::string>{"openbox", "--sm-disable"},
                std::map<std::string, std::string>{{"DISPLAY", x.display_name()},
                                                   {"XDG_CACHE_HOME", cache.path().string()}});
            ASSERT_TRUE(x.window_manager_ready(10s)) << "openbox did not start";
        }
        auto loaded = e2e::load_art(UNICORN_ASSETS_DIR);
        ASSERT_TRUE(loaded);
        art = std::move(*loaded);
        program = std::make_unique<e2e::ProgramProcess>(
            e2e::on_x_display(UNICORN_EXECUTABLE, dir.path(), x.display_name()));
        ASSERT_TRUE(program->started());
        const auto found = x.find_window("unicorn", 10s);
        ASSERT_TRUE(found) << "no window titled \"unicorn\"";
        window = *found;
        std::string why;
        ASSERT_TRUE(eventually([&] { return frame_at_scale_shown(0, &why); }, 5s))
            << "no whole frame within 5 s of the window opening: " << why;
    }

    // Whether the window shows one whole frame filling its client area (`scale` 0), or at
    // `scale` centred in it with every other pixel black. Says what is wrong in `why`.
    bool frame_at_scale_shown(int scale, std::string* why) {
        const auto grab = x.grab(window);
        if (!grab) {
            if (why) *why = "the window could not be grabbed";
            return false;
        }
        const int width = scale == 0 ? grab->width : picture_width * scale;
        const int height = scale == 0 ? grab->height : picture_height * scale;
        // Centred, the odd pixel of border right and below.
        const int left = (grab->width - width) / 2, top = (grab->height - height) / 2;
        std::string problem;
        if (!e2e::identify_scaled_frame(art, e2e::crop(*grab, left, top, width, height), &problem))
            problem = "no whole frame at " + std::to_string(width) + "x" + std::to_string(height) +
                      " in the middle of the " + std::to_string(grab->width) + "x" +
                      std::to_string(grab->height) + " window: " + problem;
        for (int y = 0; y < grab->height && problem.empty(); ++y)
            for (int x_ = 0; x_ < grab->width; ++x_) {
                const bool inside = x_ >= left && x_ < left + width && y >= top && y < top + height;
                if (!inside && grab->at(x_, y) != 0) {
                    std::ostringstream out;
                    out << "pixel (" << x_ << ", " << y << ") outside the picture is " << std::hex
                        << grab->at(x_, y) << ", not black";
                    problem = out.str();
                    break;
                }
            }
        if (problem.empty()) return true;
        if (why) *why = problem + "; grab written to " + e2e::write_ppm(*grab, "scale-grab");
        return false;
    }

    // Several grabs over a few frames, each a whole frame.
    void expect_whole_frames(int scale, int grabs) {
        for (int i = 0; i < grabs; ++i) {
            std::string why;
            EXPECT_TRUE(frame_at_scale_shown(scale, &why)) << why;
            std::this_thread::sleep_for(23ms);
        }
    }

    void expect_ends_with_escape() {
        if (wm) {
            ASSERT_TRUE(x.request_activate(window));
        }
        ASSERT_TRUE(eventually([&] { return x.focused_window() == window; }, 3s));
        ASSERT_TRUE(x.tap_key("Escape", 40ms));
        EXPECT_TRUE(e2e::ended_silently_with(*program, 0, 2s));
    }

    x11_test::X11Session x{[] {
        x11_test::ServerOptions options;
        options.screen = "1024x768x24";
        return options;
    }()};
    test_support::TempDir cache{"unicorn_openbox"};
    std::unique_ptr<x11_test::HelperProcess> wm;
    e2e::ArtDirectory dir{UNICORN_ASSETS_DIR};
    e2e::Art art;
    std::unique_ptr<e2e::ProgramProcess> program;
    x11_test::WindowId window = 0;
};

TEST_P(ScaledProgram, ItsClientAreaIsThePictureInTheDesktopsUnitsEachPixelSharp) {
    start(false);
    const auto client = x.geometry(window);
    ASSERT_TRUE(client);
    EXPECT_EQ(client->width, GetParam().width);
    EXPECT_EQ(client->height, GetParam().height);
    expect_whole_frames(0, 10);
    expect_ends_with_escape();
}

TEST_P(ScaledProgram, MaximisedItShowsTheLargestWholeScaleThatFitsAndComesBackWhole) {
    start(true);
    ASSERT_TRUE(x.request_state(window, true, "_NET_WM_STATE_MAXIMIZED_VERT",
                                "_NET_WM_STATE_MAXIMIZED_HORZ"));
    ASSERT_TRUE(eventually(
        [&] {
            const auto g = x.geometry(window);
            return g && g->width > 900 && g->height > 640;
        },
        3s))
        << "openbox did not maximise the window";
    const auto maximised = x.geometry(window);
    ASSERT_TRUE(maximised);
    const int scale =
        std::min(maximised->width / picture_width, maximised->height / picture_height);
    EXPECT_EQ(scale, 4) << "a 1024 x 768 screen leaves room for 960 x 640";
    std::string why;
    ASSERT_TRUE(eventually([&] { return frame_at_scale_shown(scale, &why); }, 3s)) << why;
    expect_whole_frames(scale, 10);

    ASSERT_TRUE(x.request_state(window, false, "_NET_WM_STATE_MAXIMIZED_VERT",
                                "_NET_WM_STATE_MAXIMIZED_HORZ"));
    ASSERT_TRUE(eventually(
        [&] {
            const auto g = x.geometry(window);
            return g && g->width == GetParam().width && g->height == GetParam().height;
        },
        3s))
        << "the window did not come back to its size";
    ASSERT_TRUE(eventually([&] { return frame_at_scale_shown(0, &why); }, 3s)) << why;
    expect_whole_frames(0, 10);
    expect_ends_with_escape();
}

INSTANTIATE_TEST_SUITE_P(, ScaledProgram,
                         ::testing::Values(Desktop{"Dpi192", "Xft.dpi:\t192\n", 480, 320},
                                           Desktop{"Dpi144", "Xft.dpi:\t144\n", 360, 240},
                                           Desktop{"NoDpi", "", 240, 160}),
                         case_test::case_name);

}  // namespace
