// The program on a real Wayland compositor, with no X display of its own: weston nested in a
// private Xvfb (it has a seat, and takes XTEST input through its X window), and headless
// weston, which has no seat at all.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "gfx/backend.h"
#include "tests/e2e/art_directory.h"
#include "tests/e2e/frame_matcher.h"
#include "tests/e2e/program_process.h"
#include "tests/e2e/silent_exit.h"
#include "tests/support/eventually.h"
#include "tests/support/weston_session.h"
#include "tests/support/x11_session.h"

namespace {

using namespace std::chrono_literals;

using test_support::eventually;

// The program's environment on the compositor: no X display, and libdecor pointed at an empty
// plugin folder, where it complains on stderr unless the program keeps it quiet.
e2e::ProgramOptions on_compositor(const e2e::ArtDirectory& dir,
                                  const x11_test::WestonSession& weston,
                                  std::optional<std::string> stdin_bytes) {
    auto env = weston.client_env();
    env["LIBDECOR_PLUGIN_DIR"] = (dir.path() / "no-plugins").string();
    std::filesystem::create_directory(dir.path() / "no-plugins");
    return e2e::ProgramOptions{UNICORN_EXECUTABLE,
                               dir.path(),
                               env,
                               {"DISPLAY", "SDL_VIDEODRIVER"},
                               std::move(stdin_bytes)};
}

class OnNestedWeston : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!x11_test::installed("weston")) GTEST_SKIP() << "weston is not installed";
        ASSERT_TRUE(x.ok()) << x.error();
        weston = std::make_unique<x11_test::WestonSession>(
            x11_test::WestonSession::Backend::nested_x11, x.display_name());
        ASSERT_TRUE(weston->ok()) << weston->error();
        const auto found = x.find_window(x11_test::WestonSession::output_title, 10s);
        ASSERT_TRUE(found) << "weston's output window did not appear";
        output = *found;
        // Without a window manager, weston's window (so its seat) has the keyboard only if
        // given it.
        ASSERT_TRUE(x.focus_window(output));
        // weston draws its pointer into its output, in the top-left corner where it starts (the X
        // pointer moved over weston's window does not move it); a window placed there has a
        // corner of its picture hidden. The X pointer is left off weston's window.
        ASSERT_TRUE(x.move_pointer(0, 0));
        ASSERT_TRUE(x.move_pointer(1279, 799));
        auto loaded = e2e::load_art(UNICORN_ASSETS_DIR);
        ASSERT_TRUE(loaded);
        art = std::move(*loaded);
        program = std::make_unique<e2e::ProgramProcess>(on_compositor(dir, *weston, {}));
        ASSERT_TRUE(program->started());
        ASSERT_TRUE(eventually([&] { return shown().has_value(); }, 10s))
            << "no whole frame on the compositor's output; grab written to "
            << (last_grab ? e2e::write_ppm(*last_grab, "weston-grab") : "(none)");
    }

    std::optional<e2e::ShownFrame> shown() {
        last_grab = x.grab(output);
        if (!last_grab) return std::nullopt;
        return e2e::find_frame_on_black(art, *last_grab);
    }

    void hold(const char* keysym, std::chrono::milliseconds how_long) {
        ASSERT_TRUE(x.key_down(keysym));
        std::this_thread::sleep_for(how_long);
        ASSERT_TRUE(x.key_up(keysym));
        std::this_thread::sleep_for(150ms);
    }

    x11_test::X11Session x{x11_test::WestonSession::nested_server()};
    std::unique_ptr<x11_test::WestonSession> weston;
    x11_test::WindowId output = 0;
    e2e::ArtDirectory dir{UNICORN_ASSETS_DIR};
    e2e::Art art;
    std::unique_ptr<e2e::ProgramProcess> program;
    std::optional<x11_test::WindowPixels> last_grab;
};

TEST_F(OnNestedWeston, ShowsWholeFramesArrowsSteerEscapeEndsWithZeroSilently) {
    int offsets_seen = 0, last_offset = -1;
    for (int i = 0; i < 15; ++i) {
        const auto frame = shown();
        ASSERT_TRUE(frame) << "not a whole frame; grab written to "
                           << e2e::write_ppm(*last_grab, "weston-grab");
        if (frame->scroll_x != last_offset) ++offsets_seen;
        last_offset = frame->scroll_x;
        std::this_thread::sleep_for(23ms);
    }
    EXPECT_GT(offsets_seen, 5) << "the background hardly moved";
    hold("Right", 600ms);
    const auto steered = shown();
    ASSERT_TRUE(steered);
    EXPECT_EQ(steered->sprite_x, 130);
    hold("KP_Up", 400ms);
    const auto up = shown();
    ASSERT_TRUE(up);
    EXPECT_EQ(up->sprite_y, 40);
    ASSERT_TRUE(x.tap_key("Escape", 40ms));
    EXPECT_TRUE(e2e::ended_silently_with(*program, 0, 2s));
}

TEST_F(OnNestedWeston, CompositorEndingEndsItSilentlyWithTheLostDisplayStatus) {
    weston->end();
    // Ten seconds: the sanitizer build on a busy machine is slow to notice the closed socket.
    EXPECT_TRUE(e2e::ended_silently_with(*program, gfx::display_lost_exit_status, 10s));
}

// On weston's output of scale 2 the program makes its buffer 480 x 320 device pixels, of buffer
// scale 2, as libwayland's protocol log (WAYLAND_DEBUG, on stderr) shows: weston has nothing to
// enlarge. Headless weston has no seat and no grabs; the program is ended by its pid.
TEST(OnScaledWeston, TheBufferIsTheWindowAtTheOutputsScale) {
    if (!x11_test::installed("weston")) GTEST_SKIP() << "weston is not installed";
    x11_test::WestonSession weston(x11_test::WestonSession::Backend::headless, "", 15s, 2);
    ASSERT_TRUE(weston.ok()) << weston.error();
    e2e::ArtDirectory dir(UNICORN_ASSETS_DIR);
    e2e::ProgramOptions options = on_compositor(dir, weston, {});
    options.set_env["WAYLAND_DEBUG"] = "1";
    e2e::ProgramProcess program(options);
    ASSERT_TRUE(program.started());
    const auto logged = [&](const char* request) {
        return program.stderr_text().find(request) != std::string::npos;
    };
    EXPECT_TRUE(eventually([&] { return logged(".set_buffer_scale(2)"); }, 10s))
        << program.stderr_text().substr(0, 6000);
    EXPECT_TRUE(eventually([&] { return logged(", 480, 320, 1920, "); }, 10s))
        << "no 480 x 320 buffer: " << program.stderr_text().substr(0, 6000);
    EXPECT_FALSE(logged(", 240, 160, 960, ")) << "a buffer of scale 1 was made";
}

struct SeatlessCase {
    const char* name;
    const char* video_driver;  // SDL_VIDEODRIVER, or nullptr for none
};

// Printed as its name, so that test listings (and CTest's test names) stay readable and stable.
void PrintTo(const SeatlessCase& c, std::ostream* os) {
    *os << c.name;
}

class OnSeatlessWeston : public ::testing::TestWithParam<SeatlessCase> {};

TEST_P(OnSeatlessWeston, RunsWithoutCrashingAndEscapeOnStandardInputEndsItWithZero) {
    if (!x11_test::installed("weston")) GTEST_SKIP() << "weston is not installed";
    x11_test::WestonSession weston(x11_test::WestonSession::Backend::headless, "");
    ASSERT_TRUE(weston.ok()) << weston.error();
    e2e::ArtDirectory dir(UNICORN_ASSETS_DIR);
    // Escape waits in the pipe until the frame loop reads it, after the screen was opened,
    // which is where a crash on a seatless compositor would have come.
    e2e::ProgramOptions options = on_compositor(dir, weston, "\x1b");
    if (GetParam().video_driver != nullptr)
        options.set_env["SDL_VIDEODRIVER"] = GetParam().video_driver;
    e2e::ProgramProcess program(options);
    ASSERT_TRUE(program.started());
    EXPECT_TRUE(e2e::ended_silently_with(program, 0, 5s));
}

INSTANTIATE_TEST_SUITE_P(, OnSeatlessWeston,
                         ::testing::Values(SeatlessCase{"SdlChooses", nullptr},
                                           SeatlessCase{"WaylandChosen", "wayland"}),
                         [](const ::testing::TestParamInfo<SeatlessCase>& case_info) {
                             return std::string(case_info.param.name);
                         });

}  // namespace
