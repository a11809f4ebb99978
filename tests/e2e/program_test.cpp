// The real program in a real X server: its window, what it shows, how it answers keys and
// close requests, and how it ends.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "tests/e2e/frame_matcher.h"
#include "tests/e2e/program_process.h"
#include "tests/e2e/silent_exit.h"
#include "tests/support/eventually.h"
#include "tests/support/x11_session.h"

namespace {

using namespace std::chrono_literals;
using e2e::ProgramProcess;
using e2e::ShownFrame;
using test_support::eventually;

const std::filesystem::path assets_dir = UNICORN_ASSETS_DIR;
const std::filesystem::path executable = UNICORN_EXECUTABLE;

// A working directory holding copies of the shipped bitmaps, as the program expects.
class WorkingDirectory {
  public:
    WorkingDirectory() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "unicorn-wd-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
        for (const char* name : {"background.bmp", "unicorn1.bmp", "unicorn2.bmp"}) {
            std::filesystem::copy_file(assets_dir / name, path_ / name);
        }
    }
    ~WorkingDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

class ProgramInWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x.ok()) << x.error();
        auto loaded = e2e::load_art(assets_dir);
        ASSERT_TRUE(loaded) << "the shipped art in " << assets_dir << " does not load";
        art = std::move(*loaded);
        program = std::make_unique<ProgramProcess>(
            e2e::ProgramOptions{executable,
                                dir.path(),
                                {{"DISPLAY", x.display_name()}, {"UNICORN_GFX_BACKEND", "x11"}},
                                {},
                                {}});
        ASSERT_TRUE(program->started());
        const auto found = x.find_window("unicorn", 10s);
        ASSERT_TRUE(found) << "no window titled \"unicorn\"";
        window = *found;
        // The window opens black; the first frame follows once the art is loaded.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < deadline) {
            const auto grab = x.grab(window);
            if (grab && e2e::identify_frame(art, *grab)) return;
            std::this_thread::sleep_for(5ms);
        }
        FAIL() << "no whole frame within 5 s of the window opening";
    }

    // The frame the window shows now; fails the test if the grab is not a whole frame.
    ShownFrame shown() {
        const auto grab = x.grab(window);
        EXPECT_TRUE(grab);
        if (!grab) return {};
        const auto frame = e2e::identify_frame(art, *grab);
        EXPECT_TRUE(frame) << "the window shows no whole frame of the animation; grab written to "
                           << e2e::write_ppm(*grab, "unicorn-grab");
        return frame.value_or(ShownFrame{});
    }

    // Watches the window until the animation has moved on `frames` frames (as many new
    // background offsets), passing each frame grabbed meanwhile to `check`.
    template <typename Check>
    void watch_frames(int frames, Check check) {
        int moved = 0;
        int last_offset = shown().scroll_x;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (moved < frames && std::chrono::steady_clock::now() < deadline) {
            const ShownFrame frame = shown();
            check(frame);
            if (frame.scroll_x != last_offset) ++moved;
            last_offset = frame.scroll_x;
            std::this_thread::sleep_for(5ms);  // between grabs
        }
        EXPECT_EQ(moved, frames) << "the animation stopped";
    }

    // Holds a key until the sprite reaches `bound` along `axis`, and on for a few frames, in
    // which it must go no further; lets go, and for a few frames more it stays there.
    void steer_to(const char* keysym, int ShownFrame::*axis, int bound) {
        ASSERT_TRUE(x.key_down(keysym));
        ASSERT_TRUE(eventually([&] { return shown().*axis == bound; }, 10s))
            << keysym << " never brought the sprite to " << bound;
        watch_frames(5, [&](const ShownFrame& frame) {
            EXPECT_EQ(frame.*axis, bound) << keysym << " held moved it past its bound";
        });
        ASSERT_TRUE(x.key_up(keysym));
        watch_frames(3, [&](const ShownFrame& frame) {
            EXPECT_EQ(frame.*axis, bound) << keysym << " let go, the sprite moved";
        });
    }

    void expect_ends_with_escape() {
        ASSERT_TRUE(x.tap_key("Escape", 40ms));
        EXPECT_TRUE(e2e::ended_silently_with(*program, 0, 1000ms));
    }

    x11_test::X11Session x;
    WorkingDirectory dir;
    e2e::Art art;
    std::unique_ptr<ProgramProcess> program;
    x11_test::WindowId window = 0;
};

TEST_F(ProgramInWindow, OpensA240By160WindowTitledAfterTheExecutable) {
    EXPECT_EQ(x.window_title(window), "unicorn");
    const auto geometry = x.geometry(window);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->width, 240);
    EXPECT_EQ(geometry->height, 160);
    expect_ends_with_escape();
}

TEST_F(ProgramInWindow, ShowsTheArrowCursorOverItsWindow) {
    const auto geometry = x.geometry(window);
    ASSERT_TRUE(geometry);
    // Over the bare screen the pointer shows X's own cursor, which the window must not.
    const auto outside = x.cursor_at(2, 2);
    if (!outside) GTEST_SKIP() << "the X server does not report its cursor (no XFixes)";
    const int middle_x = geometry->x + geometry->width / 2;
    const int middle_y = geometry->y + geometry->height / 2;
    std::optional<x11_test::ShownCursor> inside;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    for (;;) {
        inside = x.cursor_at(middle_x, middle_y);
        if (!inside || *inside != *outside || std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(inside);
    EXPECT_NE(*inside, *outside) << "the window shows X's own cursor";
    // Taken from the cursor theme, when there is one, under the arrow's name.
    if (!inside->name.empty()) {
        EXPECT_EQ(inside->name, "left_ptr");
    }
    expect_ends_with_escape();
}

TEST_F(ProgramInWindow, EveryGrabIsAWholeFrameOfTheShippedArtAndTheBackgroundScrolls) {
    // The background moves on frame after frame, the sprite stays where it starts.
    watch_frames(20, [](const ShownFrame& frame) {
        EXPECT_EQ(frame.sprite_x, 100);
        EXPECT_EQ(frame.sprite_y, 50);
    });
    expect_ends_with_escape();
}

TEST_F(ProgramInWindow, ArrowsSteerTheSpriteUpToItsBoundsAndNoFurther) {
    steer_to("Right", &ShownFrame::sprite_x, 130);
    steer_to("Up", &ShownFrame::sprite_y, 40);
    steer_to("Left", &ShownFrame::sprite_x, 0);
    steer_to("Down", &ShownFrame::sprite_y, 100);
    const ShownFrame frame = shown();
    EXPECT_EQ(frame.sprite_x, 0);
    EXPECT_EQ(frame.sprite_y, 100);
    expect_ends_with_escape();
}

TEST_F(ProgramInWindow, KeypadArrowsSteerLikeTheArrowKeys) {
    steer_to("KP_Right", &ShownFrame::sprite_x, 130);
    steer_to("KP_Up", &ShownFrame::sprite_y, 40);
    expect_ends_with_escape();
}

TEST_F(ProgramInWindow, WithTheWindowInactiveHeldKeysDoNotSteerButTheBackgroundScrolls) {
    // The server delivers the focus change before the key, and the key before the release.
    ASSERT_TRUE(x.focus_away());
    ASSERT_TRUE(x.key_down("Right"));
    watch_frames(10, [](const ShownFrame& frame) { EXPECT_EQ(frame.sprite_x, 100); });
    ASSERT_TRUE(x.key_up("Right"));
    ASSERT_TRUE(x.focus_window(window));
    expect_ends_with_escape();
}

TEST_F(ProgramInWindow, CloseRequestAndAltF4LeaveItRunning) {
    ASSERT_TRUE(x.send_delete_window(window));
    ASSERT_TRUE(x.key_down("Alt_L"));
    ASSERT_TRUE(x.tap_key("F4", 40ms));
    ASSERT_TRUE(x.key_up("Alt_L"));
    // An arrow after them: once it steers, the program has read both.
    ASSERT_TRUE(x.key_down("Right"));
    EXPECT_TRUE(eventually([&] { return shown().sprite_x > 100; }, 10s))
        << "the arrow after the close request never steered";
    ASSERT_TRUE(x.key_up("Right"));
    EXPECT_TRUE(program->running());
    EXPECT_TRUE(x.window_exists(window));
    watch_frames(5, [](const ShownFrame&) {});  // frames go on after the close request
    expect_ends_with_escape();
}

TEST(ProgramWithoutDisplay, EndsWithZeroOnEscapeFromStandardInput) {
    WorkingDirectory dir;
    ProgramProcess program(e2e::ProgramOptions{
        executable, dir.path(), {}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, "\x1b"});
    ASSERT_TRUE(program.started());
    EXPECT_TRUE(e2e::ended_silently_with(program, 0, 3000ms));
}

TEST(ProgramWithoutDisplay, ArrowCodesBeforeEscapeAreReadAndDiscarded) {
    WorkingDirectory dir;
    ProgramProcess program(e2e::ProgramOptions{executable,
                                               dir.path(),
                                               {},
                                               {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
                                               "\x1b[A\x1b[Cq\x1b"});
    ASSERT_TRUE(program.started());
    EXPECT_TRUE(e2e::ended_silently_with(program, 0, 3000ms));
}

}  // namespace
