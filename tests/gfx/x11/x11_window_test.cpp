// The X11 window on X servers set up for one behaviour each: centred on the primary of two
// monitors, the exact picture with and without MIT-SHM and on screens of 15, 16 and 30 bits,
// a German layout typing Latin-1 and composing dead keys, a key held through a change of focus.
// Each case opens the facility's screen in this process on a private Xvfb of its own.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gfx/facility.h"
#include "gfx/memory/memory_screen.h"
#include "tests/gfx/x11/open_screen.h"
#include "tests/gfx/x11/window_shows.h"
#include "tests/support/chosen_backend.h"
#include "tests/support/eventually.h"
#include "tests/support/helper_process.h"
#include "tests/support/process_tree.h"
#include "tests/support/x11_session.h"

namespace {

using namespace std::chrono_literals;
using test_support::eventually;

constexpr auto patience = 5s;
const char* const title = "gfx_x11_window_tests";

// ---- Placement ----

struct MonitorCase {
    const char* name;
    std::vector<x11_test::Monitor> monitors;
    int expected_x;
    int expected_y;
};

// Printed as its name, so that test listings (and CTest's test names) stay readable and stable.
void PrintTo(const MonitorCase& c, std::ostream* os) {
    *os << c.name;
}

class PrimaryMonitor : public ::testing::TestWithParam<MonitorCase> {};

TEST_P(PrimaryMonitor, TheWindowIsCentredOnIt) {
    x11_test::ServerOptions options;
    options.screen = "2048x768x24";
    x11_test::X11Session x(options);
    ASSERT_TRUE(x.ok()) << x.error();
    ASSERT_TRUE(x.set_monitors(GetParam().monitors)) << "no RandR 1.5 monitors";
    const x11_test::OpenScreen screen(x, title, patience);
    ASSERT_TRUE(screen.window()) << "no window";
    const auto geometry = x.geometry(*screen.window());
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->x, GetParam().expected_x);
    EXPECT_EQ(geometry->y, GetParam().expected_y);
}

INSTANTIATE_TEST_SUITE_P(
    , PrimaryMonitor,
    ::testing::Values(
        // Centred on the whole root it would be at x = 904, straddling both.
        MonitorCase{"RightOfTwo",
                    {{"LEFT", 0, 0, 1024, 768, false}, {"RIGHT", 1024, 0, 1024, 768, true}},
                    1024 + (1024 - 240) / 2,
                    (768 - 160) / 2},
        MonitorCase{"LeftOfTwoSmallerAndLower",
                    {{"LEFT", 0, 168, 800, 600, true}, {"RIGHT", 800, 0, 1248, 768, false}},
                    (800 - 240) / 2,
                    168 + (600 - 160) / 2}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Frame extents any client can set on the window with no window manager running. Absurd ones
// are ignored; a frame that fits, set after them, is then the first the window sees, and moves
// it so that the frame is centred: (640 - (4 + 240 + 4)) / 2 = 196 from the left edge, (480 - (20 +
// 160 + 4)) / 2 = 148 from the top, with no window manager to put the frame's corner there for us.
struct AbsurdFrameCase {
    const char* name;
    std::array<long, 4> extents;  // left, right, top, bottom
};

void PrintTo(const AbsurdFrameCase& c, std::ostream* os) {
    *os << c.name;
}

class AbsurdFrame : public ::testing::TestWithParam<AbsurdFrameCase> {};

TEST_P(AbsurdFrame, IsIgnoredAndAFrameThatFitsAfterItIsCentred) {
    x11_test::X11Session x;
    ASSERT_TRUE(x.ok()) << x.error();
    ASSERT_FALSE(x.window_manager_running());
    const x11_test::OpenScreen screen(x, title, patience);
    ASSERT_TRUE(screen.window()) << "no window";
    const x11_test::WindowId window = *screen.window();
    ASSERT_TRUE(x.focus_window(window));
    ASSERT_TRUE(x.set_frame_extents(window, GetParam().extents));
    // A key after it: once its code is read, the window has seen the absurd frame.
    ASSERT_TRUE(x.tap_key("F1", 10ms));
    ASSERT_TRUE(eventually([] { return gfx::read_key() == "\xFF;"; }, patience));
    ASSERT_TRUE(x.set_frame_extents(window, {4, 4, 20, 4}));
    std::optional<x11_test::WindowGeometry> geometry;
    EXPECT_TRUE(eventually(
        [&] {
            geometry = x.geometry(window);
            return geometry && geometry->x == 196 && geometry->y == 148;
        },
        patience))
        << "the window is at (" << (geometry ? geometry->x : -1) << ", "
        << (geometry ? geometry->y : -1) << ")";
}

INSTANTIATE_TEST_SUITE_P(
    , AbsurdFrame,
    ::testing::Values(AbsurdFrameCase{"NegativeSides", {-15728, -15728, 0, 0}},
                      AbsurdFrameCase{"WiderThanTheMonitor", {300, 300, 20, 4}},
                      AbsurdFrameCase{"TallerThanTheMonitor", {4, 4, 400, 4}},
                      AbsurdFrameCase{"NegativeTop", {4, 4, -100, 4}},
                      AbsurdFrameCase{"AllBits", {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// ---- Pictures ----

struct PictureCase {
    const char* name;
    const char* screen;  // Xvfb's -screen argument
    std::vector<std::string> extra_arguments;
    int channel_bits;  // red and blue; green may have one more (16-bit)
    int green_bits;
    bool shared_memory;  // whether the window presents from a shared segment
};

// Printed as its name, so that test listings (and CTest's test names) stay readable and stable.
void PrintTo(const PictureCase& c, std::ostream* os) {
    *os << c.name;
}

// A channel's 8 bits as the screen shows them and X11Session::grab reads them back (scaled to
// 0-255 again, rounding down), worked out by hand: at 5 and 6 bits cut to the top bits
// (0x80 -> 16 of 31 -> 131, 32 of 63 -> 129); at 10 bits widened by repeating the top 2 bits
// (0x80 -> 0x202 of 0x3FF -> 128).
struct ShownValue {
    std::uint32_t drawn;
    std::uint32_t at_5_bits;
    std::uint32_t at_6_bits;
    std::uint32_t at_10_bits;
};

constexpr ShownValue shown_values[] = {
    {0x00, 0, 0, 0},       {0x01, 0, 0, 0},       {0x07, 0, 4, 6},       {0x08, 8, 8, 7},
    {0x40, 65, 64, 64},    {0x41, 65, 64, 65},    {0x7F, 123, 125, 126}, {0x80, 131, 129, 128},
    {0xC0, 197, 194, 192}, {0xC3, 197, 194, 195}, {0xF8, 255, 250, 248}, {0xFF, 255, 255, 255},
};

// How a channel drawn as `drawn` reads back from a screen of `bits` for it (8: as drawn); 256
// for a value the table does not have.
std::uint32_t shown_channel(std::uint32_t drawn, int bits) {
    if (bits == 8) return drawn;
    for (const ShownValue& v : shown_values) {
        if (v.drawn != drawn) continue;
        return bits == 5 ? v.at_5_bits : bits == 6 ? v.at_6_bits : v.at_10_bits;
    }
    return 256;
}

// A frame of the table's values only: a band of columns for each value, in rows of red alone,
// green alone, blue alone and all three, the top byte varying too (it is not shown).
gfx::Image frame_of_shown_values() {
    gfx::Image frame{240, 160, std::vector<gfx::Pixel>(240 * 160)};
    for (int y = 0; y < 160; ++y)
        for (int px = 0; px < 240; ++px) {
            const gfx::Pixel v = shown_values[px / 20].drawn;
            const gfx::Pixel rgb = y < 40 ? v << 16 : y < 80 ? v << 8 : y < 120 ? v : v * 0x010101;
            frame.at(px, y) = static_cast<gfx::Pixel>(y * 37 & 0xFF) << 24 | rgb;
        }
    return frame;
}

// Every value of every channel somewhere, the top byte varying too, for screens that show all
// 8 bits of each.
gfx::Image frame_of_every_value() {
    gfx::Image frame{240, 160, std::vector<gfx::Pixel>(240 * 160)};
    for (int y = 0; y < 160; ++y)
        for (int px = 0; px < 240; ++px) {
            const auto byte = [](int value) { return static_cast<gfx::Pixel>(value & 0xFF); };
            frame.at(px, y) = byte(px * 7 + y) << 24 | byte(px + y) << 16 | byte(y * 5 + px) << 8 |
                              byte(255 - px - y);
        }
    return frame;
}

// Whether this process has a System V shared memory segment mapped.
// In this process or its window's.
bool maps_shared_segment() {
    for (const pid_t process : test_support::process_tree(getpid())) {
        std::ifstream maps("/proc/" + std::to_string(process) + "/maps");
        std::string line;
        while (std::getline(maps, line))
            if (line.find("/SYSV") != std::string::npos) return true;
    }
    return false;
}

class ExactPicture : public ::testing::TestWithParam<PictureCase> {
  protected:
    // Waits until the window shows `frame` as this screen can; says where it does not.
    ::testing::AssertionResult shows(x11_test::X11Session& x, x11_test::WindowId window,
                                     const gfx::Image& frame) {
        const PictureCase& c = GetParam();
        return x11_test::window_shows(
            x, window, 240, 160,
            [&](int px, int y) {
                const gfx::Pixel p = frame.at(px, y);
                return shown_channel(p >> 16 & 0xFF, c.channel_bits) << 16 |
                       shown_channel(p >> 8 & 0xFF, c.green_bits) << 8 |
                       shown_channel(p & 0xFF, c.channel_bits);
            },
            patience);
    }
};

TEST_P(ExactPicture, EveryPixelAtTheScreensPrecision) {
    const PictureCase& c = GetParam();
    x11_test::ServerOptions options;
    options.screen = c.screen;
    options.extra_arguments = c.extra_arguments;
    x11_test::X11Session x(options);
    ASSERT_TRUE(x.ok()) << x.error();
    const x11_test::OpenScreen screen(x, title, patience);
    ASSERT_TRUE(screen.window()) << "no window on " << c.screen;

    gfx::Image frame = c.channel_bits == 8 ? frame_of_every_value() : frame_of_shown_values();
    gfx::lock_screen();
    gfx::put_image(gfx::screen, 0, 0, &frame, gfx::PutMode::opaque);
    gfx::unlock_screen(-1, -1);
    EXPECT_TRUE(shows(x, *screen.window(), frame));

    // Then a band of rows alone: the rest stays as it was.
    const auto band = gfx::make_image(240, 20, 0xFF8040C0);
    gfx::put_image(gfx::screen, 0, 70, band.get(), gfx::PutMode::opaque);
    for (int y = 70; y < 90; ++y)
        for (int px = 0; px < 240; ++px)
            frame.at(px, y) = 0xFF8040C0;
    EXPECT_TRUE(shows(x, *screen.window(), frame));
    EXPECT_EQ(maps_shared_segment(), c.shared_memory);
}

INSTANTIATE_TEST_SUITE_P(
    , ExactPicture,
    ::testing::Values(
        PictureCase{"Depth24SharedMemory", "640x480x24", {}, 8, 8, true},
        PictureCase{
            "Depth24WithoutSharedMemory", "640x480x24", {"-extension", "MIT-SHM"}, 8, 8, false},
        PictureCase{"Depth16", "640x480x16", {}, 5, 6, true},
        PictureCase{"Depth15", "640x480x15", {}, 5, 5, true},
        PictureCase{"Depth30", "640x480x30", {}, 10, 10, true},
        PictureCase{
            "Depth16WithoutSharedMemory", "640x480x16", {"-extension", "MIT-SHM"}, 5, 6, false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Exposed, TheWindowShowsTheLastFrameAgainWhileTheProgramHoldsTheLock) {
    x11_test::X11Session x;
    ASSERT_TRUE(x.ok()) << x.error();
    const x11_test::OpenScreen screen(x, title, patience);
    ASSERT_TRUE(screen.window()) << "no window";
    const x11_test::WindowId window = *screen.window();
    gfx::Image frame = *gfx::make_image(240, 160);
    for (int y = 0; y < 160; ++y)
        for (int px = 0; px < 240; ++px)
            frame.at(px, y) = 0xFF000040 | static_cast<gfx::Pixel>(px << 16 | y << 8);
    gfx::put_image(gfx::screen, 0, 0, &frame, gfx::PutMode::opaque);
    const auto shows_frame = [&] {
        const auto grab = x.grab(window);
        if (!grab || grab->width != 240 || grab->height != 160) return false;
        for (int y = 0; y < 160; ++y)
            for (int px = 0; px < 240; ++px)
                if (grab->at(px, y) != (frame.at(px, y) & 0xFFFFFF)) return false;
        return true;
    };
    ASSERT_TRUE(eventually(shows_frame, patience));
    // Held by the program, the framebuffer cannot be read: the repaint comes from the window's
    // own copy of the last frame.
    gfx::lock_screen();
    const bool covered = x.cover(window, 50ms);
    const bool shown_again = eventually(shows_frame, patience);
    gfx::unlock_screen(0, -1);
    ASSERT_TRUE(covered);
    EXPECT_TRUE(shown_again) << "the covered part stayed white or black";
}

// ---- Keys ----

// Xvfb's keycodes are evdev's + 8.
constexpr int keycode_shift = 50;          // left Shift
constexpr int keycode_apostrophe = 48;     // ' on us, a-umlaut on de
constexpr int keycode_right_of_zero = 21;  // = on us, dead acute (shifted: dead grave) on de
constexpr int keycode_e = 26;
constexpr int keycode_a = 38;
constexpr int keycode_y_on_us = 29;  // z on de

struct Stroke {
    int keycode;
    bool shifted;
};

struct LayoutCase {
    const char* name;
    std::vector<Stroke> strokes;
    std::vector<std::string> codes;
};

// Printed as its name, so that test listings (and CTest's test names) stay readable and stable.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class GermanLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(GermanLayout, TypesLatin1ThroughTheLayout) {
    x11_test::X11Session x;
    ASSERT_TRUE(x.ok()) << x.error();
    if (!x11_test::installed("setxkbmap")) GTEST_SKIP() << "setxkbmap is not installed";
    // The layout's data is the system's (Debian's xkb-data), not ours, and a system may lack it.
    if (!std::filesystem::exists("/usr/share/X11/xkb/symbols/de"))
        GTEST_SKIP() << "this system's xkb data has no \"de\" layout";
    ASSERT_TRUE(x.set_keyboard_layout("de"));
    const x11_test::OpenScreen screen(x, title, patience);
    ASSERT_TRUE(screen.window()) << "no window";
    ASSERT_TRUE(x.focus_window(*screen.window()));
    for (const Stroke& stroke : GetParam().strokes) {
        if (stroke.shifted) {
            ASSERT_TRUE(x.key_down_code(keycode_shift));
        }
        ASSERT_TRUE(x.tap_key_code(stroke.keycode, 10ms));
        if (stroke.shifted) {
            ASSERT_TRUE(x.key_up_code(keycode_shift));
        }
    }
    // F1 after them, a marker: once its code is read, every code of the strokes has come.
    ASSERT_TRUE(x.tap_key("F1", 10ms));
    const std::string marker = "\xFF;";
    std::vector<std::string> codes;
    EXPECT_TRUE(eventually(
        [&] {
            for (std::string k = gfx::read_key(); !k.empty(); k = gfx::read_key())
                codes.push_back(k);
            return std::find(codes.begin(), codes.end(), marker) != codes.end();
        },
        patience));
    const auto end = std::find(codes.begin(), codes.end(), marker);
    EXPECT_EQ(std::vector<std::string>(codes.begin(), end), GetParam().codes);
}

INSTANTIATE_TEST_SUITE_P(
    , GermanLayout,
    ::testing::Values(
        LayoutCase{"AUmlaut", {{keycode_apostrophe, false}}, {"\xE4"}},
        LayoutCase{"CapitalAUmlaut", {{keycode_apostrophe, true}}, {"\xC4"}},
        LayoutCase{"ZWhereUsHasY", {{keycode_y_on_us, false}}, {"z"}},
        LayoutCase{
            "DeadAcuteThenE", {{keycode_right_of_zero, false}, {keycode_e, false}}, {"\xE9"}},
        LayoutCase{"DeadGraveThenA", {{keycode_right_of_zero, true}, {keycode_a, false}}, {"\xE0"}},
        // No accented z in Latin-1: the accent, then the letter.
        LayoutCase{"DeadAcuteThenZ",
                   {{keycode_right_of_zero, false}, {keycode_y_on_us, false}},
                   {"\xB4", "z"}},
        LayoutCase{"DeadAcuteTwice",
                   {{keycode_right_of_zero, false}, {keycode_right_of_zero, false}},
                   {"\xB4"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(FocusChange, AKeyHeldThroughItReadsReleasedAwayAndHeldAgainBack) {
    x11_test::X11Session x;
    ASSERT_TRUE(x.ok()) << x.error();
    const x11_test::OpenScreen screen(x, title, patience);
    ASSERT_TRUE(screen.window()) << "no window";
    const x11_test::WindowId window = *screen.window();
    ASSERT_TRUE(x.focus_window(window));
    constexpr int left = 75;
    ASSERT_TRUE(x.key_down("Left"));
    EXPECT_TRUE(eventually([] { return gfx::is_key_down(left) == -1; }, patience));
    ASSERT_TRUE(x.focus_away());
    EXPECT_TRUE(eventually([] { return gfx::is_key_down(left) == 0; }, patience));
    // The close button's message, which reaches the window without the focus, as a marker: once
    // its code is read, the window has had every event since the focus went.
    ASSERT_TRUE(x.send_delete_window(window));
    EXPECT_TRUE(eventually([] { return gfx::read_key() == "\xFFk"; }, patience));
    EXPECT_EQ(gfx::is_key_down(left), 0) << "held while the window is not focused";
    // Still down when the focus comes back: held again, with no new press.
    ASSERT_TRUE(x.focus_window(window));
    EXPECT_TRUE(eventually([] { return gfx::is_key_down(left) == -1; }, patience));
    ASSERT_TRUE(x.key_up("Left"));
    EXPECT_TRUE(eventually([] { return gfx::is_key_down(left) == 0; }, patience));
}

// A bare server whose focus is the root window, or PointerRoot: keys reach the window under the
// pointer, but the window is not the focus, so it is not the active window and keys hold
// nothing there; they still type, so that Escape still ends the program.
struct RootFocusCase {
    const char* name;
    x11_test::X11Session::RootFocus how;
};

void PrintTo(const RootFocusCase& c, std::ostream* os) {
    *os << c.name;
}

class RootFocus : public ::testing::TestWithParam<RootFocusCase> {};

TEST_P(RootFocus, KeysReachingTheWindowOnlyThroughThePointerHoldNothing) {
    x11_test::X11Session x;
    ASSERT_TRUE(x.ok()) << x.error();
    const x11_test::OpenScreen screen(x, title, patience);
    ASSERT_TRUE(screen.window()) << "no window";
    const x11_test::WindowId window = *screen.window();
    const auto geometry = x.geometry(window);
    ASSERT_TRUE(geometry);
    ASSERT_TRUE(x.move_pointer(geometry->x + 120, geometry->y + 80));
    ASSERT_TRUE(x.focus_window(window));
    constexpr int left = 75, up = 72;
    ASSERT_TRUE(x.key_down("Left"));
    ASSERT_TRUE(eventually([] { return gfx::is_key_down(left) == -1; }, patience));
    ASSERT_TRUE(x.focus_root(GetParam().how));
    // A key pressed now reaches the window, through the pointer: its code is queued, and with
    // it whatever it and the focus change held.
    ASSERT_TRUE(x.key_down("Up"));
    std::vector<std::string> codes;
    EXPECT_TRUE(eventually(
        [&] {
            for (std::string k = gfx::read_key(); !k.empty(); k = gfx::read_key())
                codes.push_back(k);
            return std::find(codes.begin(), codes.end(), "\xFFH") != codes.end();
        },
        patience))
        << "the key never reached the window";
    EXPECT_EQ(gfx::is_key_down(up), 0) << "held in a window that is not the focus";
    EXPECT_EQ(gfx::is_key_down(left), 0) << "held through a focus that is the root's";
    ASSERT_TRUE(x.key_up("Up"));
    // The window's own focus again: the arrow still down holds again.
    ASSERT_TRUE(x.focus_window(window));
    EXPECT_TRUE(eventually([] { return gfx::is_key_down(left) == -1; }, patience));
    ASSERT_TRUE(x.key_up("Left"));
    EXPECT_TRUE(eventually([] { return gfx::is_key_down(left) == 0; }, patience));
}

INSTANTIATE_TEST_SUITE_P(
    , RootFocus,
    ::testing::Values(RootFocusCase{"RootWindow", x11_test::X11Session::RootFocus::root_window},
                      RootFocusCase{"PointerRoot", x11_test::X11Session::RootFocus::pointer_root}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// ---- A new mode over an open screen ----

// set_screen_mode called again while the screen is open, as a program that changes its mode
// does: one window still, the new one, black until drawn into, showing what is drawn next and
// taking the keys.
struct NewModeCase {
    const char* name;
    int width;
    int height;
};

void PrintTo(const NewModeCase& c, std::ostream* os) {
    *os << c.name;
}

// Waits until the window is width x height and every pixel of it `rgb`; on failure says what
// it shows.
::testing::AssertionResult shows_only(x11_test::X11Session& x, x11_test::WindowId window, int width,
                                      int height, std::uint32_t rgb) {
    return x11_test::window_shows(
        x, window, width, height, [rgb](int, int) { return rgb; }, patience);
}

class NewModeWhileOpen : public ::testing::TestWithParam<NewModeCase> {};

TEST_P(NewModeWhileOpen, LeavesOneWindowBlackUntilDrawnThatShowsAndTakesTheKeys) {
    const NewModeCase& c = GetParam();
    x11_test::X11Session x;
    ASSERT_TRUE(x.ok()) << x.error();
    const x11_test::OpenScreen screen(x, title, patience);
    ASSERT_TRUE(screen.window()) << "no window";
    const x11_test::WindowId old_window = *screen.window();
    // The old screen shows red, which the new one must not carry over; the background is blue,
    // which must not show through a window not yet drawn.
    const auto red = gfx::make_image(240, 160, 0xFFE01010);
    gfx::put_image(gfx::screen, 0, 0, red.get(), gfx::PutMode::opaque);
    ASSERT_TRUE(shows_only(x, old_window, 240, 160, 0xE01010));
    ASSERT_TRUE(x.paint_background(0x2040A0));

    ASSERT_TRUE(gfx::set_screen_mode(c.width, c.height, 32, 0, 0, 0));
    // Once the new window shows (of the new size, without the old frame), it is the program's
    // one window, mapped or not: the old one gone from the server. Ids do not tell the two
    // apart, as Xvfb gives the new window the old one's.
    std::vector<x11_test::WindowId> titled;
    const auto shows_new_screen = [&](x11_test::WindowId w) {
        const auto grab = x.grab(w, 0, 0, 1, 1);
        const auto geometry = x.geometry(w);
        return grab && geometry && geometry->width == c.width && geometry->height == c.height &&
               grab->at(0, 0) != 0xE01010;
    };
    EXPECT_TRUE(eventually(
        [&] {
            titled = x.windows_titled(title);
            return titled.size() == 1 && shows_new_screen(titled.front());
        },
        patience))
        << titled.size() << " windows titled " << title << ", expected only the new one";
    const auto window = x.find_window(title, patience);
    ASSERT_TRUE(window) << "no window after the new mode";
    const auto geometry = x.geometry(*window);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->x, (640 - c.width) / 2);
    EXPECT_EQ(geometry->y, (480 - c.height) / 2);
    EXPECT_TRUE(shows_only(x, *window, c.width, c.height, 0x000000)) << "not black at first";

    const auto green = gfx::make_image(c.width, c.height, 0xFF30A050);
    gfx::put_image(gfx::screen, 0, 0, green.get(), gfx::PutMode::opaque);
    EXPECT_TRUE(shows_only(x, *window, c.width, c.height, 0x30A050));

    // Given the keyboard when it appears, as the first window was: no help from the test.
    EXPECT_TRUE(eventually([&] { return x.focused_window() == *window; }, patience))
        << "the new window does not have the focus";
    ASSERT_TRUE(x.tap_key("z", 10ms));
    EXPECT_TRUE(eventually([] { return gfx::read_key() == "z"; }, patience)) << "no key typed";
    constexpr int left = 75;
    ASSERT_TRUE(x.key_down("Left"));
    EXPECT_TRUE(eventually([] { return gfx::is_key_down(left) == -1; }, patience));
    ASSERT_TRUE(x.key_up("Left"));
    EXPECT_TRUE(eventually([] { return gfx::is_key_down(left) == 0; }, patience));
}

// Another connection of the same process (a library's, here the test's) asked about the old
// window once it was gone, and reads its BadWindow only once the new window exists, which
// Xvfb gives the old one's id. The error is that connection's business: the program goes on.
TEST(OtherConnection, AnErrorAboutTheOldWindowsIdReadAfterANewModeEndsNothing) {
    x11_test::X11Session x;
    ASSERT_TRUE(x.ok()) << x.error();
    ASSERT_TRUE(x.open_second_connection());
    const x11_test::OpenScreen screen(x, title, patience);
    ASSERT_TRUE(screen.window()) << "no window";
    const x11_test::WindowId old_window = *screen.window();
    gfx::close_screen();
    ASSERT_TRUE(eventually([&] { return !x.window_exists(old_window); }, patience));
    x.ask_without_reading(old_window);
    ASSERT_TRUE(gfx::set_screen_mode(240, 160, 32, 0, 0, 0));
    const auto window = x.find_window(title, patience);
    ASSERT_TRUE(window) << "no window after the new mode";
    if (*window != old_window) GTEST_SKIP() << "the server gave the new window an id of its own";
    x.read_answers();
    const auto green = gfx::make_image(240, 160, 0xFF30A050);
    gfx::put_image(gfx::screen, 0, 0, green.get(), gfx::PutMode::opaque);
    EXPECT_TRUE(shows_only(x, *window, 240, 160, 0x30A050));
    EXPECT_TRUE(x.window_exists(*window));
}

INSTANTIATE_TEST_SUITE_P(, NewModeWhileOpen,
                         ::testing::Values(NewModeCase{"SameSize", 240, 160},
                                           NewModeCase{"Larger", 320, 200},
                                           NewModeCase{"Smaller", 160, 100}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
