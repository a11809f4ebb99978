// The real X11 window, on a private Xvfb: what it shows, that it only ever shows whole frames, its
// title and size, and the keys it feeds (held keys, codes, focus, the close button). The screen
// is this test program's own, opened once through the facility's public calls.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gfx/facility.h"
#include "gfx/memory/memory_screen.h"
#include "tests/gfx/probe_process.h"
#include "tests/gfx/x11/window_shows.h"
#include "tests/support/chosen_backend.h"
#include "tests/support/eventually.h"
#include "tests/support/x11_session.h"

namespace {

using namespace std::chrono_literals;

constexpr auto patience = 5s;  // shared CI machines and ASan are slow; passing cases are fast
const char* const title = "gfx_window_tests";
const std::string ext = "\xFF";
const std::string close_code = ext + "k";
// Typed by each test's set-up after whatever an earlier test left queued, and by no test: once
// its code is read, nothing older is left.
const char* const drain_keysym = "F9";
const std::string drain_code = ext + "C";

// Polls `condition` until it holds or `timeout` passes.
using test_support::eventually;

// Appends the codes read from the queue to `codes` as they arrive, until `done(codes)` holds
// or patience runs out; false then.
bool read_codes_until(std::vector<std::string>& codes,
                      const std::function<bool(const std::vector<std::string>&)>& done) {
    return eventually(
        [&] {
            for (std::string k = gfx::read_key(); !k.empty(); k = gfx::read_key())
                codes.push_back(k);
            return done(codes);
        },
        patience);
}

// One X server and one window for the whole test program.
struct WindowWorld {
    std::unique_ptr<x11_test::X11Session> x;
    x11_test::WindowId window = 0;
    std::string problem;
};

WindowWorld& world() {
    static WindowWorld w;
    return w;
}

class WindowEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        WindowWorld& w = world();
        w.x = std::make_unique<x11_test::X11Session>();
        if (!w.x->ok()) {
            w.problem = "no Xvfb: " + w.x->error();
            return;
        }
        setenv("DISPLAY", w.x->display_name().c_str(), 1);
        test_support::choose_backend("x11");
        unsetenv("SDL_VIDEODRIVER");
        if (!gfx::set_screen_mode(240, 160, 32, 0, 0, 0)) {
            w.problem = "set_screen_mode found no screen on " + w.x->display_name();
            return;
        }
        const auto found = w.x->find_window(title, patience);
        if (!found) {
            w.problem = "no window titled " + std::string(title);
            return;
        }
        w.window = *found;
    }
    void TearDown() override {
        // The window goes before its X server does.
        gfx::close_screen();
        world().x.reset();
    }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new WindowEnvironment);

// The screen lock for as long as it lives, so that a test stopped by a failed assertion does
// not leave the screen locked for the tests after it.
class ScreenLocked {
  public:
    ScreenLocked() { gfx::lock_screen(); }
    ~ScreenLocked() { unlock(-1, -1); }
    ScreenLocked(const ScreenLocked&) = delete;
    ScreenLocked& operator=(const ScreenLocked&) = delete;
    void unlock(int first_row, int last_row) {
        if (held_) gfx::unlock_screen(first_row, last_row);
        held_ = false;
    }

  private:
    bool held_ = true;
};

class RealWindow : public ::testing::Test {
  protected:
    // Every test starts from the same state, whatever an earlier one left behind when it
    // failed: the screen open in its window, a black background, no key down, Num Lock off, the
    // focus on the window and nothing queued. A state that cannot be brought back skips the
    // test, saying why; the failure is the earlier test's.
    void SetUp() override {
        ASSERT_TRUE(world().problem.empty()) << world().problem;
        x = world().x.get();
        const std::string problem = restore_known_state();
        if (!problem.empty()) GTEST_SKIP() << "no known state to start from: " << problem;
        window = world().window;
    }

    std::string restore_known_state() {
        WindowWorld& w = world();
        const auto shown = x->find_window(title, 0ms);
        if (!shown || *shown != w.window) {
            // Closed, or replaced by a window of which the world was not told.
            if (!gfx::set_screen_mode(240, 160, 32, 0, 0, 0)) return "the screen does not open";
            const auto again = x->find_window(title, patience);
            if (!again) return "no window titled " + std::string(title);
            w.window = *again;
        }
        if (!x->paint_background(0x000000)) return "the background is not black";
        if (!x->release_all_keys()) return "keys still down";
        if (x->num_lock_on().value_or(false)) {
            if (!x->tap_key("Num_Lock", 10ms)) return "Num Lock cannot be typed";
            if (x->num_lock_on().value_or(true)) return "Num Lock stays on";
        }
        if (!x->focus_window(w.window)) return "the window does not take the focus";
        if (!x->tap_key(drain_keysym, 5ms)) return "no drain key";
        std::vector<std::string> codes;
        if (!read_codes_until(
                codes, [](const auto& got) { return !got.empty() && got.back() == drain_code; }))
            return "the drain key never arrived (the screen left locked?)";
        const bool none_held = eventually(
            [] {
                for (int scancode = 0; scancode < 128; ++scancode)
                    if (gfx::is_key_down(scancode) != 0) return false;
                return true;
            },
            patience);
        if (!none_held) return "a key still reads held";
        return {};
    }

    // Waits until the window shows `expected` (rgb, any top byte); on failure says where.
    ::testing::AssertionResult shows(const gfx::Image& expected) {
        return x11_test::window_shows(
            *x, window, expected.width, expected.height,
            [&](int px, int y) { return expected.at(px, y) & 0xFFFFFF; }, patience);
    }

    std::unique_ptr<gfx::Image> filled(int width, int height, gfx::Pixel colour) {
        auto image = gfx::create_image(width, height);
        if (image) image->pixels.assign(image->pixels.size(), colour);
        return image;
    }

    x11_test::X11Session* x = nullptr;
    x11_test::WindowId window = 0;
};

TEST_F(RealWindow, IsTitledAfterTheProgramAndShowsTheScreenUnscaled) {
    EXPECT_EQ(x->window_title(window), title);
    const auto geometry = x->geometry(window);
    ASSERT_TRUE(geometry.has_value());
    EXPECT_EQ(geometry->width, 240);
    EXPECT_EQ(geometry->height, 160);
    // Centred on Xvfb's 640 x 480 screen.
    EXPECT_EQ(geometry->x, (640 - 240) / 2);
    EXPECT_EQ(geometry->y, (480 - 160) / 2);
    EXPECT_EQ(x->focused_window(), window);
}

TEST_F(RealWindow, ShowsTheDrawnFrameIgnoringTheTopByte) {
    gfx::Image frame = *gfx::make_image(240, 160);
    for (int y = 0; y < 160; ++y)
        for (int px = 0; px < 240; ++px)
            // Every channel varies; the top byte is 0 in some pixels and not in others.
            frame.at(px, y) = static_cast<gfx::Pixel>(((px + y) % 3) << 24 | (px & 0xFF) << 16 |
                                                      (y * 3 & 0xFF) << 8 | ((px ^ y) & 0xFF));
    gfx::lock_screen();
    gfx::put_image(gfx::screen, 0, 0, &frame, gfx::PutMode::opaque);
    gfx::unlock_screen(-1, -1);
    EXPECT_TRUE(shows(frame));

    // A put of a few rows shows those rows and leaves the rest as they were.
    const auto band = filled(100, 10, 0xFF10E020);
    gfx::put_image(gfx::screen, 70, 50, band.get(), gfx::PutMode::opaque);
    for (int y = 50; y < 60; ++y)
        for (int px = 70; px < 170; ++px)
            frame.at(px, y) = 0xFF10E020;
    EXPECT_TRUE(shows(frame));
}

TEST_F(RealWindow, NeverShowsAMixedFrame) {
    // A drawer paints whole frames of one colour each, in four puts with pauses between them;
    // without the lock a grab would catch the bands of two frames.
    const auto black = filled(240, 160, 0xFF000000);
    gfx::put_image(gfx::screen, 0, 0, black.get(), gfx::PutMode::opaque);
    ASSERT_TRUE(shows(*black));
    std::atomic<bool> stop{false};
    const auto draw = [&] {
        const auto band = gfx::create_image(240, 40);
        for (std::uint32_t n = 1; !stop; ++n) {
            const gfx::Pixel colour = 0xFF000000 | ((n * 0x3F1D27u) & 0xFFFFFF);
            band->pixels.assign(band->pixels.size(), colour);
            gfx::lock_screen();
            for (int row = 0; row < 160; row += 40) {
                gfx::put_image(gfx::screen, 0, row, band.get(), gfx::PutMode::opaque);
                std::this_thread::sleep_for(1ms);
            }
            gfx::unlock_screen(-1, -1);
            std::this_thread::sleep_for(3ms);
        }
    };
    // Stopped however the test ends: a thread still running at its end would end the program.
    struct Joined {
        std::atomic<bool>& stop;
        std::thread thread;
        ~Joined() {
            stop = true;
            if (thread.joinable()) thread.join();
        }
    } drawer{stop, std::thread(draw)};
    std::set<std::uint32_t> colours;
    int mixed = 0;
    std::string first_mixed;
    for (int i = 0; i < 300; ++i) {
        const auto grab = x->grab(window);
        ASSERT_TRUE(grab.has_value());
        const std::uint32_t top = grab->at(0, 0);
        colours.insert(top);
        for (int y = 0; y < 160; ++y) {
            if (grab->at(239, y) != top || grab->at(0, y) != top) {
                if (mixed++ == 0) {
                    std::ostringstream out;
                    out << "grab " << i << ": row 0 is " << std::hex << top << ", row " << std::dec
                        << y << " is " << std::hex << grab->at(0, y);
                    first_mixed = out.str();
                }
                break;
            }
        }
        std::this_thread::sleep_for(1ms);
    }
    stop = true;
    drawer.thread.join();
    EXPECT_EQ(mixed, 0) << first_mixed;
    // The frames did get through: the test saw many of them.
    EXPECT_GE(colours.size(), 10u);
}

struct HeldCase {
    const char* name;
    const char* keysym;  // or nullptr to use keycode
    int keycode;
    int scancode;
};

class HeldKeys : public RealWindow, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(HeldKeys, ReadHeldWhileDownAndReleasedAfter) {
    const HeldCase& c = GetParam();
    const auto down = [&] {
        return c.keysym ? x->key_down(c.keysym) : x->key_down_code(c.keycode);
    };
    const auto up = [&] { return c.keysym ? x->key_up(c.keysym) : x->key_up_code(c.keycode); };
    ASSERT_EQ(gfx::is_key_down(c.scancode), 0);
    ASSERT_TRUE(down());
    EXPECT_TRUE(eventually([&] { return gfx::is_key_down(c.scancode) == -1; }, patience));
    // Another key pressed and let go meanwhile: by the time its release is read, the window has
    // had every event since, and the first key is still held.
    constexpr int f1 = 59;
    ASSERT_TRUE(x->key_down("F1"));
    ASSERT_TRUE(eventually([] { return gfx::is_key_down(f1) == -1; }, patience));
    ASSERT_TRUE(x->key_up("F1"));
    ASSERT_TRUE(eventually([] { return gfx::is_key_down(f1) == 0; }, patience));
    EXPECT_EQ(gfx::is_key_down(c.scancode), -1) << "let go by another key";
    ASSERT_TRUE(up());
    EXPECT_TRUE(eventually([&] { return gfx::is_key_down(c.scancode) == 0; }, patience));
}

INSTANTIATE_TEST_SUITE_P(
    , HeldKeys,
    ::testing::Values(HeldCase{"up", "Up", 0, 72}, HeldCase{"down", "Down", 0, 80},
                      HeldCase{"left", "Left", 0, 75}, HeldCase{"right", "Right", 0, 77},
                      HeldCase{"keypad_up", "KP_Up", 0, 72},
                      HeldCase{"keypad_8_by_keycode", nullptr, 80, 72},
                      HeldCase{"keypad_down", "KP_Down", 0, 80},
                      HeldCase{"keypad_left", "KP_Left", 0, 75},
                      HeldCase{"keypad_right", "KP_Right", 0, 77}, HeldCase{"home", "Home", 0, 71},
                      HeldCase{"escape", "Escape", 0, 1}, HeldCase{"a", "a", 0, 30},
                      HeldCase{"space", "space", 0, 57}, HeldCase{"left_ctrl", "Control_L", 0, 29},
                      HeldCase{"right_shift", "Shift_R", 0, 54}, HeldCase{"f12", "F12", 0, 88}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(RealWindow, MovingTheFocusAwayReleasesEveryKey) {
    ASSERT_TRUE(x->key_down("Left"));
    ASSERT_TRUE(eventually([] { return gfx::is_key_down(75) == -1; }, patience));
    EXPECT_EQ(gfx::read_key(), ext + "K");
    ASSERT_TRUE(x->focus_away().has_value());
    // Still physically down, but the window is no longer active.
    EXPECT_TRUE(eventually([] { return gfx::is_key_down(75) == 0; }, patience));
    ASSERT_TRUE(x->key_down("Up"));
    // The close button's message, sent after the keys, is a marker that reaches the window
    // without the focus: once its code is read, the window has had whatever the keys brought.
    std::vector<std::string> codes;
    const auto marker_read = [&](std::size_t count) {
        return read_codes_until(codes, [count](const auto& got) {
            return std::count(got.begin(), got.end(), close_code) >=
                   static_cast<std::ptrdiff_t>(count);
        });
    };
    ASSERT_TRUE(x->send_delete_window(window));
    ASSERT_TRUE(marker_read(1));
    EXPECT_EQ(gfx::is_key_down(72), 0) << "a key pressed elsewhere counts as held";
    x->key_up("Up");
    x->key_up("Left");
    ASSERT_TRUE(x->send_delete_window(window));
    ASSERT_TRUE(marker_read(2));
    EXPECT_EQ(codes, (std::vector<std::string>{close_code, close_code}))
        << "a key typed elsewhere was queued";
    ASSERT_TRUE(x->focus_window(window));
    ASSERT_TRUE(x->key_down("Down"));
    EXPECT_TRUE(eventually([] { return gfx::is_key_down(80) == -1; }, patience));
    x->key_up("Down");
    EXPECT_TRUE(eventually([] { return gfx::is_key_down(80) == 0; }, patience));
}

TEST_F(RealWindow, TheCloseButtonQueuesACodeAndTheWindowStays) {
    ASSERT_TRUE(x->send_delete_window(window));
    std::string code;
    EXPECT_TRUE(eventually([&] { return !(code = gfx::read_key()).empty(); }, patience));
    EXPECT_EQ(code, "\xFFk");
    // A marker key after it: by the time it arrives the window has done whatever it does with
    // the message.
    ASSERT_TRUE(x->tap_key("z", 5ms));
    std::vector<std::string> codes;
    EXPECT_TRUE(
        read_codes_until(codes, [](const auto& got) { return !got.empty() && got.back() == "z"; }));
    EXPECT_TRUE(x->window_exists(window));
    EXPECT_TRUE(x->find_window(title, 0ms).has_value()) << "no longer viewable";
    EXPECT_EQ(codes, std::vector<std::string>{"z"}) << "more than the marker after the close code";
}

struct CodeCase {
    const char* name;
    std::vector<const char*> modifiers;  // held around the key
    const char* keysym;
    std::string code;  // "" : nothing may be queued
};

class KeyCodes : public RealWindow, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(KeyCodes, ATypedKeyQueuesItsCode) {
    const CodeCase& c = GetParam();
    for (const char* m : c.modifiers)
        ASSERT_TRUE(x->key_down(m)) << m;
    ASSERT_TRUE(x->tap_key(c.keysym, 20ms)) << c.keysym;
    for (auto m = c.modifiers.rbegin(); m != c.modifiers.rend(); ++m)
        x->key_up(*m);
    // A marker key after it: everything before it has been handled by the time it arrives.
    ASSERT_TRUE(x->tap_key("z", 5ms));
    std::vector<std::string> codes;
    EXPECT_TRUE(
        read_codes_until(codes, [](const auto& got) { return !got.empty() && got.back() == "z"; }));
    std::vector<std::string> expected;
    if (!c.code.empty()) expected.push_back(c.code);
    expected.push_back("z");
    EXPECT_EQ(codes, expected);
    EXPECT_TRUE(x->window_exists(window));
}

INSTANTIATE_TEST_SUITE_P(
    , KeyCodes,
    ::testing::Values(
        CodeCase{"escape", {}, "Escape", "\x1b"}, CodeCase{"enter", {}, "Return", "\r"},
        CodeCase{"keypad_enter", {}, "KP_Enter", "\r"}, CodeCase{"tab", {}, "Tab", "\t"},
        CodeCase{"backspace", {}, "BackSpace", "\b"}, CodeCase{"letter", {}, "a", "a"},
        CodeCase{"shifted_letter", {"Shift_L"}, "a", "A"},
        CodeCase{"shifted_digit", {"Shift_L"}, "1", "!"}, CodeCase{"space", {}, "space", " "},
        CodeCase{"ctrl_c", {"Control_L"}, "c", "\x03"},
        CodeCase{"ctrl_a", {"Control_R"}, "a", "\x01"}, CodeCase{"up", {}, "Up", ext + "H"},
        CodeCase{"down", {}, "Down", ext + "P"}, CodeCase{"left", {}, "Left", ext + "K"},
        CodeCase{"right", {}, "Right", ext + "M"}, CodeCase{"home", {}, "Home", ext + "G"},
        CodeCase{"end", {}, "End", ext + "O"}, CodeCase{"page_up", {}, "Prior", ext + "I"},
        CodeCase{"page_down", {}, "Next", ext + "Q"}, CodeCase{"insert", {}, "Insert", ext + "R"},
        CodeCase{"delete", {}, "Delete", ext + "S"}, CodeCase{"f1", {}, "F1", ext + "\x3b"},
        CodeCase{"f10", {}, "F10", ext + "\x44"}, CodeCase{"f11", {}, "F11", ext + "\x85"},
        CodeCase{"f12", {}, "F12", ext + "\x86"},
        CodeCase{"keypad_up_without_num_lock", {}, "KP_Up", ext + "H"},
        CodeCase{"keypad_home_without_num_lock", {}, "KP_Home", ext + "G"},
        CodeCase{"keypad_delete_without_num_lock", {}, "KP_Delete", ext + "S"},
        CodeCase{"alt_f4", {"Alt_L"}, "F4", ""}, CodeCase{"shift_alone", {}, "Shift_L", ""}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(RealWindow, WithNumLockTheKeypadTypesDigits) {
    ASSERT_TRUE(x->tap_key("Num_Lock", 10ms));
    x->tap_key_code(80, 10ms);  // keypad 8
    x->tap_key_code(87, 10ms);  // keypad 1
    ASSERT_TRUE(x->tap_key("Num_Lock", 10ms));
    x->tap_key_code(80, 10ms);
    std::vector<std::string> codes;
    EXPECT_TRUE(read_codes_until(codes, [](const auto& got) { return got.size() >= 3; }));
    EXPECT_EQ(codes, (std::vector<std::string>{"8", "1", ext + "H"}));
}

TEST_F(RealWindow, EachAutoRepeatQueuesACode) {
    // Xvfb repeats a held key after 660 ms, 25 times a second.
    ASSERT_TRUE(x->tap_key("Right", 1000ms));
    // A marker key after it: once it arrives, every repeat has.
    ASSERT_TRUE(x->tap_key("z", 5ms));
    std::vector<std::string> codes;
    ASSERT_TRUE(
        read_codes_until(codes, [](const auto& got) { return !got.empty() && got.back() == "z"; }));
    codes.pop_back();
    int rights = 0;
    for (const std::string& k : codes) {
        EXPECT_EQ(k, ext + "M");
        ++rights;
    }
    EXPECT_GE(rights, 3) << "one for the press, more for the repeats";
}

TEST_F(RealWindow, KeysTypedWhileLockedArriveInOrderAfterTheUnlock) {
    // A frame of its own colour first, shown whole.
    const auto green = filled(240, 160, 0xFF30A050);
    gfx::put_image(gfx::screen, 0, 0, green.get(), gfx::PutMode::opaque);
    ASSERT_TRUE(shows(*green));
    ScreenLocked locked;
    for (const char* key : {"h", "Up", "i", "Escape"})
        ASSERT_TRUE(x->tap_key(key, 5ms));
    // Covered and uncovered after the keys, the window repaints its last frame even while the
    // program holds the lock: once it shows green again, it has read the keys before.
    ASSERT_TRUE(x->cover(window, 20ms));
    ASSERT_TRUE(shows(*green)) << "not repainted while locked";
    EXPECT_EQ(gfx::read_key(), "") << "queued while the program held the lock";
    locked.unlock(0, -1);
    std::vector<std::string> codes;
    EXPECT_TRUE(read_codes_until(codes, [](const auto& got) { return got.size() >= 4; }));
    EXPECT_EQ(codes, (std::vector<std::string>{"h", ext + "H", "i", "\x1b"}));
}

TEST_F(RealWindow, ClosingTheScreenRemovesTheWindowAndANewModeOpensANewOne) {
    gfx::close_screen();
    EXPECT_TRUE(eventually([&] { return !x->window_exists(window); }, patience));
    ASSERT_TRUE(gfx::set_screen_mode(240, 160, 32, 0, 0, 0));
    const auto again = x->find_window(title, patience);
    ASSERT_TRUE(again.has_value());
    world().window = *again;
    window = *again;
    EXPECT_TRUE(shows(*gfx::make_image(240, 160, 0xFF000000)));
}

TEST_F(RealWindow, OpenedAndLockedAtOnceTheWindowShowsBlackUntilTheUnlock) {
    // set_screen_mode returns before the window shows a frame. A program that locks the screen
    // at once must not leave its window empty meanwhile, showing whatever lay beneath: here a
    // blue background instead of Xvfb's black one.
    gfx::close_screen();
    EXPECT_TRUE(eventually([&] { return !x->window_exists(window); }, patience));
    ASSERT_TRUE(x->paint_background(0x2040A0));
    ASSERT_TRUE(gfx::set_screen_mode(240, 160, 32, 0, 0, 0));
    const auto red = filled(240, 160, 0xFFE01010);
    gfx::lock_screen();
    gfx::put_image(gfx::screen, 0, 0, red.get(), gfx::PutMode::opaque);
    const auto again = x->find_window(title, patience);
    if (again) {
        world().window = *again;
        window = *again;
    }
    const ::testing::AssertionResult black_while_locked =
        again ? shows(*gfx::make_image(240, 160, 0xFF000000))
              : ::testing::AssertionFailure() << "no window titled " << title;
    gfx::unlock_screen(-1, -1);
    x->paint_background(0x000000);
    EXPECT_TRUE(black_while_locked);
    EXPECT_TRUE(shows(*red));
}

// A program of its own (facility_probe) on this display: its window appears, Escape typed into
// it ends it with 0, and at exit its window is gone, with nothing printed on the way.
TEST_F(RealWindow, AProgramsWindowClosesWhenItEnds) {
    probe::ProbeProcess p(
        {probe::Input::dev_null, {{"DISPLAY", x->display_name()}, {"PROBE_FRAME_MS", "18"}}, {}});
    ASSERT_TRUE(p.wait_for("ready 1", patience)) << p.lines_text() << p.output();
    const auto probe_window = x->find_window("facility_probe", patience);
    ASSERT_TRUE(probe_window.has_value());
    EXPECT_TRUE(eventually(
        [&] {
            const auto grab = x->grab(*probe_window);
            return grab && grab->at(0, 0) == 0x3366CC && grab->at(239, 159) == 0x3366CC;
        },
        patience))
        << "the probe's frame never showed";
    ASSERT_TRUE(x->focus_window(*probe_window));
    ASSERT_TRUE(x->tap_key("Escape", 20ms));
    ASSERT_TRUE(p.wait_for("bye", patience)) << p.lines_text();
    const auto exit = p.wait_exit(patience);
    ASSERT_TRUE(exit.has_value());
    EXPECT_TRUE(exit->exited) << "signal " << exit->signal;
    EXPECT_EQ(exit->status, 0);
    EXPECT_FALSE(x->window_exists(*probe_window));
    EXPECT_EQ(p.output(), "");
}

}  // namespace
