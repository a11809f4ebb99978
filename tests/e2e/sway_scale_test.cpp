// The real program on sway outputs of other scales, with sway's linear filter on, so that any
// scaling left to the compositor would blend colours: at scale 2 the window is 240 x 160 in the
// session's units, 480 x 320 output pixels, each of the program's pixels an exact 2 x 2 block;
// at 1.5 it is 360 x 240, each pixel 1 or 2 output pixels wide by nearest neighbour. Every grab
// is matched exactly against a frame composed and scaled by the tests' own code. The output's
// scale changed while the program runs is followed.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/e2e/frame_matcher.h"
#include "tests/e2e/program_process.h"
#include "tests/support/case_name.h"
#include "tests/support/eventually.h"
#include "tests/support/other_user.h"
#include "tests/support/shared_folder.h"
#include "tests/support/sway_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::eventually;

struct OutputScale {
    const char* name;
    const char* scale;  // and filter, as swaymsg and sway's config write them
    int width, height;  // the picture in output pixels
    bool exact;         // grabs match a frame exactly; else the picture's size alone is checked
    // In libwayland's protocol log (WAYLAND_DEBUG, on stderr), what the program asks for: the
    // buffer it makes (create_buffer's size and stride) and how the surface is to show it.
    const char* buffer;
    const char* shown_by;  // "" for nothing more than the buffer
};

void PrintTo(const OutputScale& c, std::ostream* os) {
    *os << c.name;
}

// With sway's linear filter a buffer left for sway to enlarge would be blended. At 1.5, sway
// 1.7's software renderer (the only one headless) draws everything a fraction of a pixel off
// vertically and filters it whatever scale_filter says: its own borders come out blended, and
// so does a 360 x 240 buffer shown 1:1. There the grab shows the picture's size, and the
// protocol log that the buffer is the program's own 360 x 240 (AtOneAndAHalf...).
// A grab alone cannot tell a buffer of the program's own at the output's scale from one the
// compositor scaled (at 2, sway's filter leaves blocks whole), so the log is checked as well.
constexpr OutputScale scale_1{"Scale1", "1 scale_filter linear", 240, 160,
                              true,     ", 240, 160, 960, ",     ""};
constexpr OutputScale scale_2{"Scale2",
                              "2 scale_filter linear",
                              480,
                              320,
                              true,
                              ", 480, 320, 1920, ",
                              ".set_buffer_scale(2)"};
constexpr OutputScale scale_1_5{"Scale1_5",           "1.5 scale_filter linear",   360, 240, false,
                                ", 360, 240, 1440, ", ".set_destination(240, 160)"};

// Where the window is put, in the session's units: on whole output pixels at every scale
// tested, so that the compositor has nothing to filter. Sway 1.7 places a window's content
// below its title bar at a fraction of an output pixel at 1.5, and filters it there, however
// exact the buffer; so the window has a border of 2 and no title bar, at an even place, and
// its content lands on whole pixels.
constexpr const char* window_place = "[title=\"unicorn\"] move position 20 20";

class ProgramOnScaledSway : public ::testing::Test {
  protected:
    // The program started on sway at `output`'s scale, libwayland logging its requests, until
    // its first whole frame there.
    void start(const OutputScale& output) {
        for (const char* tool : {"sway", "wtype", "grim", "swaymsg"})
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
        x11_test::SwayOptions options;
        options.config = {std::string("output HEADLESS-1 scale ") + output.scale,
                          // See window_place.
                          "default_floating_border pixel 2",
                          std::string("for_window ") + window_place};
        sway = std::make_unique<x11_test::SwaySession>(user->uid, user->gid, options);
        ASSERT_TRUE(sway->ok()) << sway->error();
        auto env = sway->client_env();
        env["HOME"] = copies.path().string();
        env["WAYLAND_DEBUG"] = "1";
        run = std::make_unique<e2e::ProgramProcess>(
            e2e::ProgramOptions{program,
                                copies.path(),
                                env,
                                {"DISPLAY", "XAUTHORITY"},
                                {},
                                e2e::OtherUser{user->uid, user->gid, std::nullopt}});
        ASSERT_TRUE(run->started());
        expect_whole_frames(output, 10s);
    }

    // A grab of the output showing the window's picture at `output`'s size, one whole frame
    // exactly as the tests' nearest neighbour scales it; says what is wrong in `why`.
    bool frame_shown(const OutputScale& output, std::string* why) {
        const auto grab = sway->grab();
        if (!grab) {
            *why = "grim grabbed nothing";
            return false;
        }
        // At 1.5 sway's own top row is a shade off its background: the window is looked for
        // below it, the background taken from the row under it.
        const auto below_top = e2e::crop(*grab, 0, 1, grab->width, grab->height - 1);
        const auto window = x11_test::find_floating_window(below_top, output.width, output.height);
        std::string problem;
        if (!window)
            problem = "no window with a picture " + std::to_string(output.width) + " wide";
        else if (output.exact && !e2e::identify_scaled_frame(
                                     art,
                                     e2e::crop(below_top, window->picture_x, window->picture_y,
                                               output.width, output.height),
                                     &problem))
            problem = "not a whole frame at " + std::to_string(output.width) + "x" +
                      std::to_string(output.height) + ": " + problem;
        if (problem.empty()) return true;
        *why = problem + "; grab written to " + e2e::write_ppm(*grab, "sway-scale-grab");
        return false;
    }

    // The first whole frame at that size within `patience`, then ten more grabs, each whole.
    void expect_whole_frames(const OutputScale& output, std::chrono::milliseconds patience) {
        std::string why;
        ASSERT_TRUE(eventually([&] { return frame_shown(output, &why); }, patience))
            << output.name << ": " << why;
        for (int i = 0; i < 10; ++i) {
            EXPECT_TRUE(frame_shown(output, &why)) << output.name << ": " << why;
            std::this_thread::sleep_for(23ms);
        }
    }

    // Whether the protocol log from byte `from` on shows a buffer made as `output` wants it.
    bool drawn_as(const OutputScale& output, std::size_t from) {
        const std::string log = run->stderr_text();
        if (from > log.size()) return false;
        const std::string_view since = std::string_view(log).substr(from);
        return since.find(output.buffer) != std::string_view::npos &&
               since.find(output.shown_by) != std::string_view::npos;
    }

    // Not silently: libwayland was asked to log.
    void expect_escape_ends_it() {
        ASSERT_EQ(sway->run({"wtype", "-s", "300", "-k", "Escape"}), 0);
        EXPECT_TRUE(eventually([&] { return !run->running(); }, 5s));
    }

    std::optional<test_support::UnusedUser> user;
    test_support::SharedFolder copies{"unicorn-sway-scale"};
    fs::path program;
    e2e::Art art;
    std::unique_ptr<x11_test::SwaySession> sway;
    std::unique_ptr<e2e::ProgramProcess> run;
};

class AtOneScale : public ProgramOnScaledSway, public ::testing::WithParamInterface<OutputScale> {};

TEST_P(AtOneScale, ThePictureIsTheWindowsSizeInOutputPixelsEachPixelSharp) {
    start(GetParam());
    if (HasFatalFailure() || IsSkipped()) return;
    EXPECT_TRUE(drawn_as(GetParam(), 0)) << run->stderr_text().substr(0, 6000);
    // Never a buffer at the next whole scale for the compositor to shrink.
    if (!GetParam().exact) {
        EXPECT_EQ(run->stderr_text().find(".set_buffer_scale(2)"), std::string::npos);
    }
    expect_escape_ends_it();
}

INSTANTIATE_TEST_SUITE_P(, AtOneScale, ::testing::Values(scale_2, scale_1_5), case_test::case_name);

TEST_F(ProgramOnScaledSway, AScaleChangedWhileItRunsIsFollowed) {
    start(scale_1);
    if (HasFatalFailure() || IsSkipped()) return;
    for (const OutputScale& next : {scale_2, scale_1_5, scale_1, scale_1_5}) {
        const std::size_t logged = run->stderr_text().size();
        ASSERT_EQ(sway->command(std::string("output HEADLESS-1 scale ") + next.scale), 0);
        // The window keeps its place in the session's units, which a larger scale may push
        // off the output: back to where the grab sees all of it.
        ASSERT_EQ(sway->command(window_place), 0);
        expect_whole_frames(next, 5s);
        EXPECT_TRUE(eventually([&] { return drawn_as(next, logged); }, 5s))
            << next.name << ": no new buffer for it";
    }
    expect_escape_ends_it();
}

// A second output of scale 2 beside the first: moved there the window is drawn at 2 (it
// entered that output and left the first), moved back at 1 again.
TEST_F(ProgramOnScaledSway, MovedToAnOutputOfAnotherScaleItIsDrawnAtThatOutputsScale) {
    start(scale_1);
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_EQ(sway->command("create_output"), 0);
    ASSERT_EQ(sway->command("output HEADLESS-2 resolution 640x480 position 640 0 scale 2"), 0);
    std::size_t logged = run->stderr_text().size();
    ASSERT_EQ(sway->command("[title=\"unicorn\"] move container to output HEADLESS-2"), 0);
    // Focused there, so that its workspace is the one shown and its keys reach it.
    ASSERT_EQ(sway->command("[title=\"unicorn\"] focus"), 0);
    EXPECT_TRUE(eventually([&] { return drawn_as(scale_2, logged); }, 5s))
        << "not drawn at 2 on the second output";
    logged = run->stderr_text().size();
    ASSERT_EQ(sway->command("[title=\"unicorn\"] move container to output HEADLESS-1"), 0);
    ASSERT_EQ(sway->command("[title=\"unicorn\"] focus"), 0);
    EXPECT_TRUE(eventually([&] { return drawn_as(scale_1, logged); }, 5s))
        << "not drawn at 1 back on the first";
    // Committed with it, once sway asks for the next frame.
    EXPECT_TRUE(eventually(
        [&] {
            return run->stderr_text().find(".set_buffer_scale(1)", logged) != std::string::npos;
        },
        5s));
    expect_escape_ends_it();
}

}  // namespace
