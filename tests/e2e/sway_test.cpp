// The program on sway, a tiling Wayland compositor, headless and run as a regular user: the
// window keeps its one size and gets sway's own title bar (xdg-decoration), frames grabbed with
// grim are whole frames of the animation, keys typed with wtype steer it, Escape ends it, and
// the compositor's end ends it with the lost display's status. On an output of scale 2 each of
// the picture's pixels is a 2 x 2 block: the window is 240 x 160 in the session's units.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gfx/backend.h"
#include "tests/e2e/frame_matcher.h"
#include "tests/e2e/program_process.h"
#include "tests/e2e/silent_exit.h"
#include "tests/support/eventually.h"
#include "tests/support/other_user.h"
#include "tests/support/shared_folder.h"
#include "tests/support/sway_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::eventually;

constexpr int picture_width = 240, picture_height = 160;

// Every `scale`-th pixel of each row and column from (left, top): the picture as the program
// drew it, provided each of its pixels is a scale x scale block (checked: nullopt otherwise).
std::optional<x11_test::WindowPixels> unscaled(const x11_test::WindowPixels& grab, int left,
                                               int top, int scale) {
    x11_test::WindowPixels out;
    out.width = picture_width;
    out.height = picture_height;
    if (left < 0 || top < 0 || left + picture_width * scale > grab.width ||
        top + picture_height * scale > grab.height)
        return std::nullopt;
    for (int y = 0; y < picture_height; ++y) {
        for (int x = 0; x < picture_width; ++x) {
            const std::uint32_t colour = grab.at(left + x * scale, top + y * scale);
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    if (grab.at(left + x * scale + dx, top + y * scale + dy) != colour)
                        return std::nullopt;
            out.rgb.push_back(colour);
        }
    }
    return out;
}

class OnSway : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        for (const char* tool : {"sway", "wtype", "grim"})
            if (!x11_test::installed(tool)) GTEST_SKIP() << tool << " is not installed";
        user = test_support::unused_user();
        if (!user) GTEST_SKIP() << "needs root, to run sway as a regular user";
        ASSERT_FALSE(copies.path().empty());
        program = copies.copy_runnable(UNICORN_EXECUTABLE);
        ASSERT_FALSE(program.empty());
        for (const char* name : {"background.bmp", "unicorn1.bmp", "unicorn2.bmp"})
            ASSERT_FALSE(copies.copy_runnable(fs::path(UNICORN_ASSETS_DIR) / name).empty());
        auto loaded = e2e::load_art(UNICORN_ASSETS_DIR);
        ASSERT_TRUE(loaded);
        art = std::move(*loaded);
        sway = std::make_unique<x11_test::SwaySession>(user->uid, user->gid, GetParam());
        ASSERT_TRUE(sway->ok()) << sway->error();
        auto env = sway->client_env();
        env["HOME"] = copies.path().string();
        run = std::make_unique<e2e::ProgramProcess>(
            e2e::ProgramOptions{program,
                                copies.path(),
                                env,
                                {"DISPLAY", "XAUTHORITY"},
                                {},
                                e2e::OtherUser{user->uid, user->gid, std::nullopt}});
        ASSERT_TRUE(run->started());
        ASSERT_TRUE(eventually([&] { return shown().has_value(); }, 10s))
            << "no whole frame on sway's output; grab written to "
            << (last_grab ? e2e::write_ppm(*last_grab, "sway-grab") : "(none)");
    }

    int scale() const { return GetParam(); }

    std::optional<e2e::ShownFrame> shown() {
        last_grab = sway->grab();
        if (!last_grab) return std::nullopt;
        window = x11_test::find_floating_window(*last_grab, picture_width * scale(),
                                                picture_height * scale());
        if (!window) return std::nullopt;
        const auto picture = unscaled(*last_grab, window->picture_x, window->picture_y, scale());
        if (!picture) return std::nullopt;
        return e2e::identify_frame(art, *picture);
    }

    // wtype's virtual keyboard reaches the window a moment after wtype starts: it waits first.
    void type(std::vector<std::string> keys) {
        std::vector<std::string> argv = {"wtype", "-s", "300"};
        argv.insert(argv.end(), keys.begin(), keys.end());
        ASSERT_EQ(sway->run(argv), 0);
    }

    std::optional<test_support::UnusedUser> user;
    test_support::SharedFolder copies{"unicorn-sway"};
    fs::path program;
    e2e::Art art;
    std::unique_ptr<x11_test::SwaySession> sway;
    std::unique_ptr<e2e::ProgramProcess> run;
    std::optional<x11_test::WindowPixels> last_grab;
    std::optional<x11_test::FloatingWindow> window;
};

TEST_P(OnSway, OneSizeServerTitleBarWholeFramesArrowsSteerEscapeEndsWithZeroSilently) {
    // Floating at its own size, not tiled to the output: border and title bar around the picture
    // and nothing more.
    ASSERT_TRUE(window);
    EXPECT_LE(window->border, 4 * scale());
    EXPECT_GE(window->title_bar_height, 10 * scale()) << "no title bar from sway";
    EXPECT_LT(window->title_bar_height, 40 * scale());
    int offsets_seen = 0, last_offset = -1;
    for (int i = 0; i < 10; ++i) {
        const auto frame = shown();
        ASSERT_TRUE(frame) << "not a whole frame; grab written to "
                           << e2e::write_ppm(*last_grab, "sway-grab");
        if (frame->scroll_x != last_offset) ++offsets_seen;
        last_offset = frame->scroll_x;
        std::this_thread::sleep_for(30ms);
    }
    EXPECT_GT(offsets_seen, 3) << "the background hardly moved";
    type({"-P", "Right", "-s", "700", "-p", "Right"});
    const auto steered = shown();
    ASSERT_TRUE(steered);
    EXPECT_EQ(steered->sprite_x, 130);
    type({"-P", "KP_Up", "-s", "500", "-p", "KP_Up"});
    const auto up = shown();
    ASSERT_TRUE(up);
    EXPECT_EQ(up->sprite_y, 40);
    type({"-k", "Escape"});
    EXPECT_TRUE(e2e::ended_silently_with(*run, 0, 5s));
}

TEST_P(OnSway, CompositorEndingEndsItSilentlyWithTheLostDisplayStatus) {
    sway->end();
    EXPECT_TRUE(e2e::ended_silently_with(*run, gfx::display_lost_exit_status, 10s));
}

INSTANTIATE_TEST_SUITE_P(, OnSway, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& scale) {
                             return "Scale" + std::to_string(scale.param);
                         });

}  // namespace
