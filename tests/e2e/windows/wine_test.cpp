// The Windows build of the program, run under Wine on a private X server: its window, what it
// shows from the bitmaps in its working folder, how it answers keys, focus and close requests,
// and how it ends. Wine has no window manager here, so the tests do a window manager's part:
// they hand the window the focus with WM_TAKE_FOCUS and close it with WM_DELETE_WINDOW.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/art_directory.h"
#include "tests/e2e/frame_matcher.h"
#include "tests/e2e/program_process.h"
#include "tests/e2e/silent_exit.h"
#include "tests/support/child_environment.h"
#include "tests/support/eventually.h"
#include "tests/support/nearest_neighbour.h"
#include "tests/support/temp_dir.h"
#include "tests/support/terminal_child.h"
#include "tests/support/wine_session.h"
#include "tests/wine_helpers/numbered_pixels.h"

namespace {

using namespace std::chrono_literals;
using e2e::ShownFrame;
using test_support::eventually;

const std::filesystem::path assets_dir = UNICORN_ASSETS_DIR;
const std::filesystem::path windows_exe = UNICORN_WINDOWS_EXE;
const std::filesystem::path show_window_exe = UNICORN_WINDOWS_SHOW_WINDOW;
const std::filesystem::path dpi_change_exe = UNICORN_WINDOWS_DPI_CHANGE;

constexpr std::uint32_t magenta = 0xFF00FF;

// One prefix for every test of this process (and, through the record CTest's setup leaves, for
// every test of the run).
const wine_test::WinePrefix& prefix() {
    static const wine_test::WinePrefix shared(UNICORN_WINE_PREFIX_RECORD);
    return shared;
}

// What the program should show from a working folder lacking `missing`: each absent file's
// image keeps its fill, magenta, which draws as magenta in the background and not at all in a
// sprite frame.
std::optional<e2e::Art> expected_art(const std::vector<std::string>& missing) {
    auto art = e2e::load_art(assets_dir);
    if (!art) return std::nullopt;
    for (const std::string& name : missing) {
        art::Canvas& image = name == "background.bmp" ? art->background
                             : name == "unicorn1.bmp" ? art->sprite[0]
                                                      : art->sprite[1];
        image = art::make_grid<art::Colour>(image.width, image.height, magenta);
    }
    return art;
}

e2e::ProgramOptions under_wine(const wine_test::WineSession& wine, const std::filesystem::path& exe,
                               const std::filesystem::path& working_folder) {
    e2e::ProgramOptions options;
    options.executable = wine.wine_program();
    options.arguments = wine.arguments(exe);
    options.working_directory = working_folder;
    options.set_env = wine.environment();
    options.unset_env = wine.unset_environment();
    return options;
}

// One run of the program: the bitmaps left out of its working folder, the file it runs from,
// the title that gives its window, and whether a window manager runs.
struct ProgramRun {
    std::vector<std::string> missing = {};
    std::filesystem::path exe = windows_exe;
    std::string title = "unicorn";
    bool window_manager = true;
    int dpi = 0;  // Wine's LogPixels; 0 leaves the prefix's (96)
};

class WineProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(prefix().ok()) << prefix().error();
        ASSERT_FALSE(dir.path().empty());
    }

    // Starts the program as `run` says, finds its window, gives it the focus and waits for a
    // whole frame of what it should show.
    void start(const ProgramRun& run = {}) {
        wine = std::make_unique<wine_test::WineSession>(
            prefix().path(),
            wine_test::SessionOptions{.window_manager = run.window_manager, .dpi = run.dpi});
        ASSERT_TRUE(wine->ok()) << wine->error();
        for (const std::string& name : run.missing)
            ASSERT_TRUE(std::filesystem::remove(dir.path() / name));
        auto wanted = expected_art(run.missing);
        ASSERT_TRUE(wanted) << "the shipped art in " << assets_dir << " does not load";
        art = std::move(*wanted);
        program = std::make_unique<e2e::ProgramProcess>(under_wine(*wine, run.exe, dir.path()));
        ASSERT_TRUE(program->started());
        const auto found = x().find_window(run.title, 20s);
        ASSERT_TRUE(found) << "no window titled \"" << run.title << "\"";
        window = *found;
        ASSERT_TRUE(wine->activate(window, 5s)) << "Wine did not take the focus";
        ASSERT_TRUE(eventually([&] { return frame_now().has_value(); }, 10s))
            << "no whole frame within 10 s of the window opening";
    }

    x11_test::X11Session& x() { return wine->x(); }

    // A window larger than the picture shows it scaled (at a desktop scale other than 100 %).
    std::optional<ShownFrame> frame_now() {
        const auto grab = x().grab(window);
        if (!grab) return std::nullopt;
        if (grab->width != 240 || grab->height != 160)
            return e2e::identify_scaled_frame(art, *grab);
        return e2e::identify_frame(art, *grab);
    }

    // The frame the window shows now; fails the test if the grab is not a whole frame.
    ShownFrame shown() {
        const auto grab = x().grab(window);
        EXPECT_TRUE(grab) << "the window cannot be grabbed";
        if (!grab) return {};
        const auto frame = e2e::identify_frame(art, *grab);
        EXPECT_TRUE(frame) << "the window shows no whole frame; grab written to "
                           << e2e::write_ppm(*grab, "wine-grab");
        return frame.value_or(ShownFrame{});
    }

    // Watches `count` more frames come (the background's scroll tells one from the next), each
    // grab a whole frame that `keeps` accepts: how a test shows that something did not happen
    // while the program ran on.
    ::testing::AssertionResult frames_pass(int count,
                                           const std::function<bool(const ShownFrame&)>& keeps) {
        std::optional<int> last_scroll;
        int seen = 0;
        std::optional<ShownFrame> refused;
        std::string torn;
        const bool done = eventually(
            [&] {
                const auto grab = x().grab(window);
                if (!grab) return false;
                const auto frame = e2e::identify_frame(art, *grab);
                if (!frame) {
                    torn = e2e::write_ppm(*grab, "wine-torn");
                    return true;
                }
                if (!keeps(*frame)) {
                    refused = frame;
                    return true;
                }
                if (last_scroll && frame->scroll_x != *last_scroll) ++seen;
                last_scroll = frame->scroll_x;
                return seen >= count;
            },
            10s);
        if (!torn.empty())
            return ::testing::AssertionFailure()
                   << "a grab was no whole frame; written to " << torn;
        if (refused)
            return ::testing::AssertionFailure()
                   << "after " << seen << " frames the sprite was at (" << refused->sprite_x << ", "
                   << refused->sprite_y << ")";
        if (!done)
            return ::testing::AssertionFailure()
                   << "only " << seen << " of " << count << " frames came within 10 s";
        return ::testing::AssertionSuccess();
    }

    // Holds a key until the sprite reaches `bound` on `axis`, and for 5 frames more, in which it
    // must stay there; every grab on the way must be a whole frame.
    void steer(const char* keysym, int ShownFrame::*axis, int bound) {
        ASSERT_TRUE(x().key_down(keysym)) << keysym;
        int torn = 0;
        const bool reached = eventually(
            [&] {
                const auto grab = x().grab(window);
                const auto frame = grab ? e2e::identify_frame(art, *grab) : std::nullopt;
                if (grab && !frame) ++torn;
                return frame && (*frame).*axis == bound;
            },
            5s);
        const auto stayed =
            reached ? frames_pass(5, [&](const ShownFrame& frame) { return frame.*axis == bound; })
                    : ::testing::AssertionSuccess();
        ASSERT_TRUE(x().key_up(keysym)) << keysym;
        ASSERT_TRUE(reached) << keysym << " did not bring the sprite to " << bound;
        EXPECT_TRUE(stayed) << keysym << " held at " << bound;
        EXPECT_EQ(shown().*axis, bound) << keysym << " took the sprite past " << bound;
        EXPECT_EQ(torn, 0) << "grabs that were not whole frames while " << keysym << " steered";
    }

    // A marker: holds `keysym` until a frame shows the sprite moved as `arrived` says, every
    // frame on the way one that `keeps` accepts, and lets it go. Keys reach the program in the
    // order they are typed, so whatever was typed or asked before has been handled by then.
    void hold_until(const char* keysym, const std::function<bool(const ShownFrame&)>& arrived,
                    const std::function<bool(const ShownFrame&)>& keeps) {
        ASSERT_TRUE(x().key_down(keysym)) << keysym;
        std::optional<ShownFrame> refused;
        const bool came = eventually(
            [&] {
                const auto frame = frame_now();
                if (!frame) return false;
                if (!keeps(*frame)) refused = frame;
                return refused || arrived(*frame);
            },
            10s);
        ASSERT_TRUE(x().key_up(keysym)) << keysym;
        ASSERT_FALSE(refused) << "before " << keysym << " took effect the sprite was at ("
                              << refused->sprite_x << ", " << refused->sprite_y << ")";
        ASSERT_TRUE(came) << keysym << " did not take effect within 10 s; the program is "
                          << (program->running() ? "running" : "gone") << ", its window "
                          << (x().window_exists(window) ? "there" : "gone");
    }

    // Escape ends it with 0, and it printed nothing all along. Without a window manager Wine
    // waits 2 s for one as it takes the window away, and the exit with it.
    void expect_ends_with_escape() {
        ASSERT_TRUE(x().tap_key("Escape", 40ms));
        EXPECT_TRUE(e2e::ended_silently_with(*program, 0, 10s));
    }

    std::unique_ptr<wine_test::WineSession> wine;
    e2e::ArtDirectory dir{assets_dir};
    e2e::Art art;
    std::unique_ptr<e2e::ProgramProcess> program;
    x11_test::WindowId window = 0;
};

// Its title is its file name without the extension, whatever the file is called; its client
// area, which is the whole X window under Wine, is the screen's size.
struct Naming {
    const char* name;
    const char* file_name;
    const char* title;
};

class Titles : public WineProgram, public ::testing::WithParamInterface<Naming> {};

TEST_P(Titles, TitledAfterItsFileNameWithA240By160ClientArea) {
    test_support::TempDir folder("unicorn-exe");
    const std::filesystem::path exe = folder.path() / GetParam().file_name;
    ASSERT_TRUE(std::filesystem::copy_file(windows_exe, exe));
    ASSERT_NO_FATAL_FAILURE(start({.exe = exe, .title = GetParam().title}));
    EXPECT_EQ(x().window_title(window), GetParam().title);
    const auto geometry = x().geometry(window);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->width, 240);
    EXPECT_EQ(geometry->height, 160);
    expect_ends_with_escape();
}

INSTANTIATE_TEST_SUITE_P(, Titles,
                         ::testing::Values(Naming{"AsBuilt", "unicorn.exe", "unicorn"},
                                           Naming{"Renamed", "Pony.exe", "Pony"},
                                           Naming{"DotsInTheName", "my.pony.v2.exe", "my.pony.v2"}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// Every grab is one whole frame of the bitmaps in the working folder, a missing one keeping its
// magenta fill; the sprite stays at (100, 50). Without one sprite frame's file the sprite shows
// only in the other frame's runs of 5 frames, and a grab of the missing frame's runs shows the
// background alone, which leaves the sprite's place open.
struct Folder {
    const char* name;
    std::vector<std::string> missing = {};
};

class WorkingFolders : public WineProgram, public ::testing::WithParamInterface<Folder> {};

TEST_P(WorkingFolders, EveryGrabIsAWholeFrameOfItsBitmaps) {
    const auto& missing = GetParam().missing;
    const auto lacks = [&](const std::string& name) {
        return std::find(missing.begin(), missing.end(), name) != missing.end();
    };
    ASSERT_NO_FATAL_FAILURE(start({.missing = missing}));
    int offsets_seen = 0, last_offset = -1, grabs_with_sprite = 0, grabs_without = 0;
    for (int i = 0; i < 40; ++i) {
        const ShownFrame frame = shown();
        if (lacks("unicorn" + std::to_string(frame.sprite_frame) + ".bmp")) {
            ++grabs_without;
        } else {
            ++grabs_with_sprite;
            EXPECT_EQ(frame.sprite_x, 100);
            EXPECT_EQ(frame.sprite_y, 50);
        }
        if (frame.scroll_x != last_offset) ++offsets_seen;
        last_offset = frame.scroll_x;
        std::this_thread::sleep_for(23ms);
    }
    if (!lacks("background.bmp")) {
        EXPECT_GT(offsets_seen, 15) << "the background hardly moved";
    }
    EXPECT_GT(grabs_with_sprite, 0) << "the sprite never showed";
    if (lacks("unicorn1.bmp") || lacks("unicorn2.bmp")) {
        EXPECT_GT(grabs_without, 0) << "the frame without its file never came";
    }
    expect_ends_with_escape();
}

TEST_F(WineProgram, WithoutAnyBitmapTheWindowIsSolidMagenta) {
    ASSERT_NO_FATAL_FAILURE(start({.missing = {"background.bmp", "unicorn1.bmp", "unicorn2.bmp"}}));
    for (int i = 0; i < 10; ++i) {
        const auto grab = x().grab(window);
        ASSERT_TRUE(grab);
        for (int y = 0; y < grab->height; ++y) {
            for (int x_ = 0; x_ < grab->width; ++x_) {
                ASSERT_EQ(grab->at(x_, y), magenta)
                    << "at (" << x_ << ", " << y << "); grab written to "
                    << e2e::write_ppm(*grab, "wine-magenta");
            }
        }
        std::this_thread::sleep_for(23ms);
    }
    expect_ends_with_escape();
}

INSTANTIATE_TEST_SUITE_P(, WorkingFolders,
                         ::testing::Values(Folder{"AllThree", {}},
                                           Folder{"NoBackground", {"background.bmp"}},
                                           Folder{"NoFirstSpriteFrame", {"unicorn1.bmp"}},
                                           Folder{"NoSecondSpriteFrame", {"unicorn2.bmp"}}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// The arrows, and the keypad's 8, 2, 4 and 6 with NumLock off (their arrow meaning) or on
// (their digits), steer the sprite to each bound.
struct Steering {
    const char* name;
    bool num_lock;
    const char* right;
    const char* up;
    const char* left;
    const char* down;
};

class SteeringKeys : public WineProgram, public ::testing::WithParamInterface<Steering> {};

TEST_P(SteeringKeys, SteerTheSpriteToEachBound) {
    ASSERT_NO_FATAL_FAILURE(start());
    const Steering& keys = GetParam();
    ASSERT_EQ(x().num_lock_on(), false) << "Xvfb starts with NumLock off";
    if (keys.num_lock) {
        ASSERT_TRUE(x().tap_key("Num_Lock", 40ms));
        ASSERT_EQ(x().num_lock_on(), true);
        // Down after it: once the sprite goes down, NumLock has been through.
        ASSERT_NO_FATAL_FAILURE(hold_until(
            "Down", [](const ShownFrame& frame) { return frame.sprite_y > 50; },
            [](const ShownFrame& frame) { return frame.sprite_x == 100 && frame.sprite_y >= 50; }));
        ASSERT_EQ(shown().sprite_x, 100) << "NumLock alone moved the sprite";
    }
    steer(keys.right, &ShownFrame::sprite_x, 130);
    steer(keys.up, &ShownFrame::sprite_y, 40);
    steer(keys.left, &ShownFrame::sprite_x, 0);
    steer(keys.down, &ShownFrame::sprite_y, 100);
    EXPECT_EQ(shown().sprite_x, 0);
    expect_ends_with_escape();
}

// Xvfb's keypad: keycodes 80, 88, 83 and 85 are 8, 2, 4 and 6, the arrows' keysyms without
// NumLock (KP_Up...) and the digits with it.
INSTANTIATE_TEST_SUITE_P(, SteeringKeys,
                         ::testing::Values(Steering{"Arrows", false, "Right", "Up", "Left", "Down"},
                                           Steering{"KeypadNumLockOff", false, "KP_Right", "KP_Up",
                                                    "KP_Left", "KP_Down"},
                                           Steering{"KeypadNumLockOn", true, "KP_Right", "KP_Up",
                                                    "KP_Left", "KP_Down"}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// The focus taken away while an arrow is held stops the sprite at once (Wine keeps reporting the
// key down), the background scrolling on; the key let go meanwhile does not steer once the
// window has the focus again, and a key pressed then does. On a bare X server, where nothing
// but this test moves the focus or the windows.
TEST_F(WineProgram, FocusAwayStopsAHeldArrowAndTheReleaseIsSeenOnReturn) {
    ASSERT_NO_FATAL_FAILURE(start({.window_manager = false}));
    ASSERT_TRUE(x().key_down("Left"));
    ASSERT_TRUE(eventually([&] { return shown().sprite_x < 100; }, 3s)) << "Left did not steer";
    ASSERT_TRUE(x().focus_away());
    // Stopped: the same place in 3 frames running (at the bound if the focus did not stop it).
    std::optional<ShownFrame> last;
    int still = 0;
    ASSERT_TRUE(eventually(
        [&] {
            const auto frame = frame_now();
            if (!frame || (last && frame->scroll_x == last->scroll_x)) return false;
            still = last && frame->sprite_x == last->sprite_x ? still + 1 : 0;
            last = frame;
            return still >= 3;
        },
        10s))
        << "the sprite never stood still";
    const ShownFrame stopped = *last;
    EXPECT_GT(stopped.sprite_x, 0) << "held too long to tell a stop from the bound";
    EXPECT_TRUE(frames_pass(15, [&](const ShownFrame& frame) {
        return frame.sprite_x == stopped.sprite_x;
    })) << "the sprite moved with the window inactive";
    const ShownFrame later = shown();
    EXPECT_EQ(later.sprite_x, stopped.sprite_x) << "the sprite moved with the window inactive";
    EXPECT_NE(later.scroll_x, stopped.scroll_x) << "the background stopped";
    ASSERT_TRUE(x().key_up("Left"));

    ASSERT_TRUE(wine->activate(window, 5s));
    // Down, typed after the focus came back, goes through; Left, let go before, must not have
    // steered by then, nor in the frames after.
    const auto where_it_stopped = [&](const ShownFrame& frame) {
        return frame.sprite_x == stopped.sprite_x;
    };
    ASSERT_NO_FATAL_FAILURE(hold_until(
        "Down", [&](const ShownFrame& frame) { return frame.sprite_y > stopped.sprite_y; },
        where_it_stopped));
    EXPECT_TRUE(frames_pass(5, where_it_stopped)) << "a key let go while away still steered";
    EXPECT_EQ(shown().sprite_x, stopped.sprite_x) << "a key let go while away still steered";
    steer("Right", &ShownFrame::sprite_x, 130);
    EXPECT_EQ(shown().sprite_x, 130) << "steering did not come back with the focus";
    expect_ends_with_escape();
}

// The close button and Alt+F4 leave the window and the animation going. Under a window manager
// the close button is its request (_NET_CLOSE_WINDOW, which it hands on as WM_DELETE_WINDOW) and
// it takes Alt+F4 for a close request too; without one, WM_DELETE_WINDOW comes straight from the
// test and Alt+F4 reaches Wine as keys, which Windows makes a close command of.
struct Closing {
    const char* name;
    bool window_manager;
};

class CloseRequests : public WineProgram, public ::testing::WithParamInterface<Closing> {};

TEST_P(CloseRequests, AndAltF4LeaveItRunning) {
    ASSERT_NO_FATAL_FAILURE(start({.window_manager = GetParam().window_manager}));
    if (GetParam().window_manager) {
        ASSERT_TRUE(x().request_close(window));
    } else {
        ASSERT_TRUE(x().send_delete_window(window));
    }
    ASSERT_TRUE(wine->activate(window, 5s));
    ASSERT_TRUE(x().key_down("Alt_L"));
    ASSERT_TRUE(x().tap_key("F4", 40ms));
    ASSERT_TRUE(x().key_up("Alt_L"));
    // Right, after both: once it steers, the close request (which reached Wine before the focus
    // it asked for afterwards) and Alt+F4 have been handled.
    ASSERT_NO_FATAL_FAILURE(hold_until(
        "Right", [](const ShownFrame& frame) { return frame.sprite_x > 100; },
        [](const ShownFrame&) { return true; }));
    EXPECT_TRUE(program->running());
    ASSERT_TRUE(x().window_exists(window));
    const int offset_before = shown().scroll_x;
    EXPECT_TRUE(eventually([&] { return shown().scroll_x != offset_before; }, 5s))
        << "frames stopped after the close requests";
    ASSERT_TRUE(wine->activate(window, 5s));
    expect_ends_with_escape();
}

INSTANTIATE_TEST_SUITE_P(, CloseRequests,
                         ::testing::Values(Closing{"UnderAWindowManager", true},
                                           Closing{"OnABareServer", false}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// At Wine's DPI, the client area is 240 x 160 in the desktop's units (device pixels DPI / 96
// times as many, rounded), and every grab is an exact frame scaled by the tests' own nearest
// neighbour: whole blocks at 200 %, 1 or 2 device pixels a pixel at 150 %.
struct DesktopDpi {
    const char* name;
    int dpi;
    int width, height;  // the client area it should get
};

class DesktopScales : public WineProgram, public ::testing::WithParamInterface<DesktopDpi> {};

TEST_P(DesktopScales, TheClientAreaIsThePictureInTheDesktopsUnitsEachGrabAnExactFrame) {
    ASSERT_NO_FATAL_FAILURE(start({.dpi = GetParam().dpi}));
    const auto geometry = x().geometry(window);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->width, GetParam().width);
    EXPECT_EQ(geometry->height, GetParam().height);
    for (int i = 0; i < 10; ++i) {
        const auto grab = x().grab(window);
        ASSERT_TRUE(grab);
        std::string why;
        EXPECT_TRUE(e2e::identify_scaled_frame(art, *grab, &why))
            << why << "; grab written to " << e2e::write_ppm(*grab, "wine-scale");
        std::this_thread::sleep_for(23ms);
    }
    expect_ends_with_escape();
}

INSTANTIATE_TEST_SUITE_P(, DesktopScales,
                         ::testing::Values(DesktopDpi{"Dpi192", 192, 480, 320},
                                           DesktopDpi{"Dpi144", 144, 360, 240},
                                           DesktopDpi{"Dpi96", 96, 240, 160}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// Whether the window shows the picture where it really is, whatever Windows' side believes:
// filling it at the size it was made (`desktop`), or in a larger one at the largest whole scale
// that fits, centred, every other pixel black. Says what is wrong in `why`.
bool picture_where_the_window_is(const e2e::Art& art, const x11_test::WindowPixels& grab,
                                 int desktop_width, int desktop_height, std::string* why) {
    int width = grab.width, height = grab.height;
    if (width != desktop_width || height != desktop_height) {
        const int scale = std::min(grab.width / 240, grab.height / 160);
        width = 240 * scale;
        height = 160 * scale;
    }
    // Centred, the odd pixel of border right and below.
    const int left = (grab.width - width) / 2, top = (grab.height - height) / 2;
    std::string problem;
    if (width <= 0 ||
        !e2e::identify_scaled_frame(art, e2e::crop(grab, left, top, width, height), &problem)) {
        *why = "no whole frame at " + std::to_string(width) + "x" + std::to_string(height) +
               " in the middle of the " + std::to_string(grab.width) + "x" +
               std::to_string(grab.height) + " window: " + problem;
        return false;
    }
    for (int y = 0; y < grab.height; ++y)
        for (int x_ = 0; x_ < grab.width; ++x_) {
            const bool inside = x_ >= left && x_ < left + width && y >= top && y < top + height;
            if (!inside && grab.at(x_, y) != 0) {
                *why = "pixel (" + std::to_string(x_) + ", " + std::to_string(y) +
                       ") outside the picture is not black";
                return false;
            }
        }
    return true;
}

// Another program maximises the window with ShowWindow(SW_MAXIMIZE), as a window tool would.
// Under openbox, which refuses a window of fixed size, Windows' side takes the window for the
// whole screen while its X window keeps its size; without a window manager Wine makes the X
// window the screen's size itself. Either way the picture shows where the window really is,
// and again once it is restored.
struct Maximising {
    const char* name;
    bool window_manager;
    int dpi;
    int width, height;  // the client area before the maximise
};

class Maximised : public WineProgram, public ::testing::WithParamInterface<Maximising> {
  protected:
    void show_window(const std::vector<std::string>& command) {
        e2e::ProgramOptions options = under_wine(*wine, show_window_exe, dir.path());
        options.arguments.push_back("unicorn");
        options.arguments.insert(options.arguments.end(), command.begin(), command.end());
        e2e::ProgramProcess helper(options);
        ASSERT_TRUE(helper.started());
        EXPECT_TRUE(e2e::ended_silently_with(helper, 0, 30s)) << "show_window " << command.at(0);
    }

    void expect_picture_shown(const char* when) {
        std::string why;
        ASSERT_TRUE(eventually(
            [&] {
                const auto grab = x().grab(window);
                if (!grab) {
                    why = "the window could not be grabbed";
                    return false;
                }
                if (picture_where_the_window_is(art, *grab, GetParam().width, GetParam().height,
                                                &why))
                    return true;
                why += "; grab written to " + e2e::write_ppm(*grab, "wine-maximised");
                return false;
            },
            5s))
            << when << ": " << why;
        for (int i = 0; i < 10; ++i) {
            const auto grab = x().grab(window);
            ASSERT_TRUE(grab);
            EXPECT_TRUE(
                picture_where_the_window_is(art, *grab, GetParam().width, GetParam().height, &why))
                << when << ": " << why << "; grab written to "
                << e2e::write_ppm(*grab, "wine-maximised");
            std::this_thread::sleep_for(23ms);
        }
    }
};

TEST_P(Maximised, ByAnotherProgramItShowsThePictureWhereTheWindowReallyIs) {
    ASSERT_NO_FATAL_FAILURE(
        start({.window_manager = GetParam().window_manager, .dpi = GetParam().dpi}));
    show_window({"maximize"});
    expect_picture_shown("maximised");
    show_window({"restore"});
    expect_picture_shown("restored");
    ASSERT_TRUE(wine->activate(window, 5s));
    expect_ends_with_escape();
}

// Made larger by another program (SetWindowPos), which Wine carries out on the X window (through
// openbox's leave, or on its own without a window manager): the picture at the largest whole
// scale that fits, centred, black around; back at its size, filling it again.
TEST_P(Maximised, MadeLargerByAnotherProgramItShowsTheLargestWholeScaleCentred) {
    ASSERT_NO_FATAL_FAILURE(
        start({.window_manager = GetParam().window_manager, .dpi = GetParam().dpi}));
    // Wine's session has a 640 x 480 screen.
    show_window({"size", "600", "420"});
    ASSERT_TRUE(eventually(
        [&] {
            const auto g = x().geometry(window);
            return g && g->width > GetParam().width && g->height > GetParam().height;
        },
        5s))
        << "the X window did not grow";
    expect_picture_shown("made larger");
    const auto grown = x().geometry(window);
    ASSERT_TRUE(grown);
    EXPECT_EQ(std::min(grown->width / 240, grown->height / 160), 2)
        << "a client area a little under 600 x 420 leaves room for 2 x";
    // Back to the size it had: the frame is what 600 x 420 left over the client area.
    show_window({"size", std::to_string(GetParam().width + 600 - grown->width),
                 std::to_string(GetParam().height + 420 - grown->height)});
    ASSERT_TRUE(eventually(
        [&] {
            const auto g = x().geometry(window);
            return g && g->width == GetParam().width && g->height == GetParam().height;
        },
        5s))
        << "the X window did not come back to its size";
    expect_picture_shown("back at its size");
    ASSERT_TRUE(wine->activate(window, 5s));
    expect_ends_with_escape();
}

INSTANTIATE_TEST_SUITE_P(, Maximised,
                         ::testing::Values(Maximising{"Openbox", true, 0, 240, 160},
                                           Maximising{"OpenboxAt192Dpi", true, 192, 480, 320},
                                           Maximising{"NoWindowManager", false, 0, 240, 160}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// Moved to a display of another scale, Windows sends the window WM_DPICHANGED with the new DPI
// and a suggested rectangle. Wine never sends it and cannot change a running program's DPI, and
// the message's rectangle is a pointer that Wine passes to another process as it is, so the
// dpi_change helper, a program of the facility's own with the Win32 backend, sends it to its own
// window once it reads the key d. The client area takes the suggested size, the window its
// place, and the helper's last picture (shown once, and seen before d) is drawn again at the new
// scale, every device pixel the picture's pixel the tests' own nearest neighbour says.
struct DpiChange {
    const char* name;
    bool window_manager;
    int dpi;
    int width, height;  // the client area at that DPI
};

// Where the suggested rectangle puts the window: somewhere else than its centred place, inside
// Wine's 640 x 480 screen with any of the client areas below.
constexpr int suggested_left = 24, suggested_top = 16;

// Whether `grab` is the numbered picture scaled by nearest neighbour to the grab's size; says
// where it is not in `why`.
bool numbered_picture_scaled(const x11_test::WindowPixels& grab, std::uint32_t blue,
                             std::string* why) {
    const auto columns = test_support::nearest_sources(grab.width, numbered_pixels::width);
    const auto rows = test_support::nearest_sources(grab.height, numbered_pixels::height);
    for (int y = 0; y < grab.height; ++y)
        for (int x_ = 0; x_ < grab.width; ++x_) {
            const int column = columns[static_cast<std::size_t>(x_)];
            const int row = rows[static_cast<std::size_t>(y)];
            if (column < 0 || row < 0) {
                *why = "a " + std::to_string(grab.width) + "x" + std::to_string(grab.height) +
                       " window is smaller than the picture";
                return false;
            }
            const std::uint32_t want = numbered_pixels::colour_at(column, row, blue);
            if (grab.at(x_, y) != want) {
                std::ostringstream out;
                out << "device pixel (" << x_ << ", " << y << ") of the " << grab.width << "x"
                    << grab.height << " window is 0x" << std::hex << grab.at(x_, y)
                    << ", not the picture's pixel (" << std::dec << column << ", " << row << ") 0x"
                    << std::hex << want;
                *why = out.str();
                return false;
            }
        }
    return true;
}

class DpiChanges : public WineProgram, public ::testing::WithParamInterface<DpiChange> {
  protected:
    // Waits until the window is `width` x `height` and shows the numbered picture of that blue
    // at that size.
    void expect_picture_at(std::uint32_t blue, int width, int height, const char* when) {
        std::string why = "the window could not be grabbed";
        const bool shown = eventually(
            [&] {
                const auto grab = x().grab(window);
                if (!grab) return false;
                if (grab->width != width || grab->height != height) {
                    why = "the window is " + std::to_string(grab->width) + "x" +
                          std::to_string(grab->height);
                    return false;
                }
                if (numbered_picture_scaled(*grab, blue, &why)) return true;
                why += "; grab written to " + e2e::write_ppm(*grab, "wine-dpi-change");
                return false;
            },
            5s);
        ASSERT_TRUE(shown) << when << ", not the numbered picture at " << width << "x" << height
                           << ": " << why;
    }
};

TEST_P(DpiChanges, TheClientAreaTakesTheSuggestedSizeAndThePictureTheNewScale) {
    const DpiChange& change = GetParam();
    wine = std::make_unique<wine_test::WineSession>(
        prefix().path(), wine_test::SessionOptions{.window_manager = change.window_manager});
    ASSERT_TRUE(wine->ok()) << wine->error();
    e2e::ProgramOptions options = under_wine(*wine, dpi_change_exe, dir.path());
    for (const int number :
         {change.dpi, change.width, change.height, suggested_left, suggested_top})
        options.arguments.push_back(std::to_string(number));
    program = std::make_unique<e2e::ProgramProcess>(options);
    ASSERT_TRUE(program->started());
    const auto found = x().find_window("dpi_change", 20s);
    ASSERT_TRUE(found) << "no window titled \"dpi_change\"";
    window = *found;
    ASSERT_TRUE(wine->activate(window, 5s)) << "Wine did not take the focus";
    ASSERT_NO_FATAL_FAILURE(expect_picture_at(numbered_pixels::first_blue, 240, 160, "at first"));
    ASSERT_TRUE(x().tap_key("s", 40ms));
    ASSERT_NO_FATAL_FAILURE(
        expect_picture_at(numbered_pixels::last_blue, 240, 160, "before the change"));

    ASSERT_TRUE(x().tap_key("d", 40ms));
    std::string report;
    ASSERT_TRUE(eventually(
        [&] {
            report = program->stdout_text();
            return report.find('\n') != std::string::npos || !program->running();
        },
        10s))
        << "the helper did not report the message through";
    long left = 0, top = 0, right = 0, bottom = 0, client_width = 0, client_height = 0;
    ASSERT_EQ(std::sscanf(report.c_str(), "window %ld %ld %ld %ld client %ld %ld", &left, &top,
                          &right, &bottom, &client_width, &client_height),
              6)
        << "the helper printed \"" << report << "\"; its status "
        << program->wait_for_exit(0ms).value_or(-1);
    EXPECT_EQ(client_width, change.width) << "Windows' side of the client area";
    EXPECT_EQ(client_height, change.height) << "Windows' side of the client area";
    EXPECT_EQ(left, suggested_left) << "the window is not where the suggested rectangle says";
    EXPECT_EQ(top, suggested_top) << "the window is not where the suggested rectangle says";
    ASSERT_NO_FATAL_FAILURE(expect_picture_at(numbered_pixels::last_blue, change.width,
                                              change.height, "after the change"));

    ASSERT_TRUE(wine->activate(window, 5s));
    ASSERT_TRUE(x().tap_key("Escape", 40ms));
    EXPECT_EQ(program->wait_for_exit(10s), 0);
}

INSTANTIATE_TEST_SUITE_P(, DpiChanges,
                         ::testing::Values(DpiChange{"Openbox192", true, 192, 480, 320},
                                           DpiChange{"Openbox144", true, 144, 360, 240},
                                           DpiChange{"NoWindowManager192", false, 192, 480, 320},
                                           DpiChange{"NoWindowManager144", false, 144, 360, 240}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// Without an X server the program has no window and reads its keys from its console. Wine gives
// a console-subsystem program a console only when it runs on a terminal (standard streams that
// are pipes or files leave it none), and then reads the terminal's bytes as console input, so the
// program runs on a pseudo-terminal here and its keys are typed there.
class OnATerminal {
  public:
    OnATerminal(const wine_test::WineSession& wine, const std::filesystem::path& working_folder)
        : child_(arguments(wine), environment(wine), working_folder) {}

    bool started() const { return child_.started(); }

    void type(const std::string& bytes) { ASSERT_TRUE(child_.type(bytes)); }

    // Reads what reaches the terminal for `how_long`, or until the program has ended; its wait
    // status then.
    std::optional<int> watch(std::chrono::milliseconds how_long) {
        const auto deadline = std::chrono::steady_clock::now() + how_long;
        while (!child_.ended() && std::chrono::steady_clock::now() < deadline)
            child_.read_output(5ms);
        return child_.ended();
    }

    // Waits until Wine's console has taken the terminal over, which it does by turning the
    // terminal's echo off; a key typed earlier would be echoed by the terminal itself.
    bool wait_for_console(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            termios modes{};
            if (tcgetattr(child_.terminal(), &modes) == 0 && (modes.c_lflag & ECHO) == 0)
                return true;
            if (watch(20ms)) return false;
        }
        return false;
    }

    // Everything the terminal received.
    const std::string& shown() const { return child_.output(); }

  private:
    static std::vector<std::string> arguments(const wine_test::WineSession& wine) {
        std::vector<std::string> text{wine.wine_program().string()};
        for (const std::string& argument : wine.arguments(windows_exe))
            text.push_back(argument);
        return text;
    }

    static std::vector<std::string> environment(const wine_test::WineSession& wine) {
        const auto set = wine.environment();
        return test_support::child_environment({set.begin(), set.end()}, wine.unset_environment());
    }

    test_support::TerminalChild child_;
};

TEST(WineConsole, WithoutADisplayKeysTypedOnItsTerminalAreReadAndEscapeEndsItWithZero) {
    ASSERT_TRUE(prefix().ok()) << prefix().error();
    wine_test::WineSession wine(prefix().path(), {.display = false});
    ASSERT_TRUE(wine.ok()) << wine.error();
    e2e::ArtDirectory dir{assets_dir};
    OnATerminal program(wine, dir.path());
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.wait_for_console(20s)) << "Wine's console never took the terminal";
    ASSERT_FALSE(program.watch(1s)) << "ended before any key";
    // An arrow (as a terminal sends it) and a letter are read and discarded.
    program.type("\x1b[A");
    program.type("x");
    ASSERT_FALSE(program.watch(1s)) << "ended on a key that is not Escape";
    program.type("\x1b");
    const auto status = program.watch(10s);
    ASSERT_TRUE(status) << "still running after Escape";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_EQ(program.shown(), "") << "the terminal showed something";
}

}  // namespace
