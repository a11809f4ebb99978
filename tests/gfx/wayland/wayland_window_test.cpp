// The facility's window on a real Wayland compositor (weston nested in a private Xvfb), seen
// through facility_probe, which reports every key code and held-key change: keys from the
// compositor's keyboard, held keys cleared when the window loses the keyboard, and the close
// button of the window's decoration queueing a close request while the window stays.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/gfx/probe_process.h"
#include "tests/support/case_name.h"
#include "tests/support/weston_session.h"
#include "tests/support/x11_session.h"

namespace {

using namespace std::chrono_literals;

constexpr auto patience = 10s;
constexpr std::uint32_t probe_colour = 0x3366CC;  // facility_probe's default fill

struct Spot {
    int x = 0;
    int y = 0;
};

// The top-left corner of the probe's 240 x 160 picture on the compositor's output.
std::optional<Spot> find_probe_picture(const x11_test::WindowPixels& output) {
    for (int y = 0; y + 160 <= output.height; ++y) {
        for (int x = 0; x + 240 <= output.width; ++x) {
            if (output.at(x, y) == probe_colour && output.at(x + 239, y) == probe_colour &&
                output.at(x, y + 159) == probe_colour &&
                output.at(x + 239, y + 159) == probe_colour)
                return Spot{x, y};
        }
    }
    return std::nullopt;
}

class ProbeOnWeston : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x.ok()) << x.error();
        weston = std::make_unique<x11_test::WestonSession>(
            x11_test::WestonSession::Backend::nested_x11, x.display_name());
        if (!x11_test::installed("weston")) GTEST_SKIP() << weston->error();
        ASSERT_TRUE(weston->ok()) << weston->error();
        const auto found = x.find_window(x11_test::WestonSession::output_title, patience);
        ASSERT_TRUE(found) << "weston's output window did not appear";
        output = *found;
        ASSERT_TRUE(x.focus_window(output));
        // weston draws its pointer into its output, in the top-left corner where it starts (the X
        // pointer moved over weston's window does not move it); a window placed there has a
        // corner of its picture hidden. The X pointer is left off weston's window.
        ASSERT_TRUE(x.move_pointer(0, 0));
        ASSERT_TRUE(x.move_pointer(1279, 799));
        probe::Options options{probe::Input::dev_null, {{"PROBE_FRAME_MS", "18"}}, {}};
        for (const auto& [name, value] : weston->client_env())
            options.set_env.emplace_back(name, value);
        p = std::make_unique<probe::ProbeProcess>(options);
        ASSERT_TRUE(p->wait_for("ready 1", patience)) << p->lines_text() << p->output();
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (!picture && std::chrono::steady_clock::now() < deadline) {
            const auto grab = x.grab(output);
            if (grab) picture = find_probe_picture(*grab);
            if (!picture) std::this_thread::sleep_for(20ms);
        }
        ASSERT_TRUE(picture) << "the probe's picture never showed on weston's output";
    }

    // weston's x11 backend moves its pointer by the X pointer's relative motion, stopped at
    // the output's edges: pushed against the top-left corner first, it then lands where sent.
    void push_pointer_to_origin() {
        const auto grab = x.grab(output);
        ASSERT_TRUE(grab);
        ASSERT_TRUE(x.move_pointer(grab->width - 1, grab->height - 1));
        ASSERT_TRUE(x.move_pointer(0, 0));
    }

    // weston gives the keyboard to the surface clicked.
    void click_into_picture() {
        push_pointer_to_origin();
        ASSERT_TRUE(x.click(picture->x + 120, picture->y + 80));
    }

    x11_test::X11Session x{x11_test::WestonSession::nested_server()};
    std::unique_ptr<x11_test::WestonSession> weston;
    x11_test::WindowId output = 0;
    std::unique_ptr<probe::ProbeProcess> p;
    std::optional<Spot> picture;
};

TEST_F(ProbeOnWeston, KeysFromTheCompositorAndHeldKeysClearedWhenTheKeyboardLeaves) {
    ASSERT_TRUE(x.tap_key("a", 30ms));
    EXPECT_TRUE(p->wait_for("key 61", patience)) << p->lines_text();
    ASSERT_TRUE(x.key_down("Right"));
    EXPECT_TRUE(p->wait_for("down 77", patience)) << p->lines_text();
    // The X focus leaves weston's window: weston takes the keyboard from its clients.
    ASSERT_TRUE(x.focus_away());
    EXPECT_TRUE(p->wait_for("up 77", patience)) << "held key not cleared: " << p->lines_text();
    ASSERT_TRUE(x.key_up("Right"));
    ASSERT_TRUE(x.focus_window(output));
    // On a loaded machine weston's X11 backend sometimes misses the X focus coming back (no
    // keyboard enter follows) and the keyboard stays with no surface. A click into the picture
    // gives it back, as a user would.
    click_into_picture();
    ASSERT_TRUE(x.tap_key("Escape", 30ms));
    EXPECT_TRUE(p->wait_for("bye", patience)) << p->lines_text();
    const auto exit = p->wait_exit(patience);
    ASSERT_TRUE(exit && exit->exited);
    EXPECT_EQ(exit->status, 0);
    EXPECT_EQ(p->output(), "");
}

TEST_F(ProbeOnWeston, TheDecorationsCloseButtonQueuesACloseRequestAndTheWindowStays) {
    // The title bar libdecor's cairo plugin draws: lit pixels right above the picture.
    const auto grab = x.grab(output);
    ASSERT_TRUE(grab);
    if (picture->y == 0 || grab->at(picture->x + 120, picture->y - 1) == 0)
        GTEST_SKIP() << "no window decorations (is libdecor-0-plugin-1-cairo installed?)";
    // The plugin's close button is the last of the title bar's buttons: centred 17 px left of
    // the picture's right edge, 13 px above its top.
    push_pointer_to_origin();
    ASSERT_TRUE(x.click(picture->x + 240 - 17, picture->y - 13));
    EXPECT_TRUE(p->wait_for("key FF 6B", patience)) << p->lines_text();
    // weston hands the keyboard to the decoration's surface that was clicked, which is not
    // the picture's: a click into the picture gives it back, as it would for a user. A key
    // typed there after the close still reaches the window, so it is still there to grab.
    click_into_picture();
    ASSERT_TRUE(x.tap_key("a", 30ms));
    EXPECT_TRUE(p->wait_for("key 61", patience)) << "the window went away: " << p->lines_text();
    const auto after = x.grab(output);
    ASSERT_TRUE(after);
    EXPECT_EQ(find_probe_picture(*after).has_value(), true) << "the window went away";
    ASSERT_TRUE(x.tap_key("Escape", 30ms));
    EXPECT_TRUE(p->wait_for("bye", patience)) << p->lines_text();
    EXPECT_EQ(p->output(), "");
}

// A compositor with no seat still shows the window; with no keyboard there, the probe takes its
// keys from its terminal, which it leaves as it found it however the run ends: by Escape typed
// there, or by the compositor going away (status 69).
struct SeatlessEnd {
    const char* name;
    bool compositor_ends;  // else Escape is typed into the terminal
    int status;
};

class ProbeOnSeatlessWeston : public ::testing::TestWithParam<SeatlessEnd> {};

TEST_P(ProbeOnSeatlessWeston, OpensTheWindowTakesKeysFromItsTerminalAndGivesItBack) {
    const SeatlessEnd c = GetParam();
    x11_test::WestonSession weston(x11_test::WestonSession::Backend::headless, "");
    if (!x11_test::installed("weston")) GTEST_SKIP() << weston.error();
    ASSERT_TRUE(weston.ok()) << weston.error();
    probe::Options options{probe::Input::terminal, {}, {}};
    for (const auto& [name, value] : weston.client_env())
        options.set_env.emplace_back(name, value);
    probe::ProbeProcess p(options);
    const termios before = p.modes_before_start();
    ASSERT_TRUE(p.wait_for("ready 1", patience)) << p.lines_text() << p.output();
    // The window is up and the keys come from the terminal, in the program's modes.
    ASSERT_FALSE(probe::same_modes(before, p.terminal_modes()));
    if (c.compositor_ends) {
        weston.end();
    } else {
        p.type("\x1b");
        EXPECT_TRUE(p.wait_for("bye", patience)) << p.lines_text();
    }
    const auto exit = p.wait_exit(patience);
    ASSERT_TRUE(exit);
    ASSERT_TRUE(exit->exited) << "killed by signal " << exit->signal;
    EXPECT_EQ(exit->status, c.status);
    EXPECT_TRUE(probe::same_modes(before, p.terminal_modes()));
    EXPECT_EQ(p.output(), "");
}

INSTANTIATE_TEST_SUITE_P(, ProbeOnSeatlessWeston,
                         ::testing::Values(SeatlessEnd{"escape_from_the_terminal", false, 0},
                                           SeatlessEnd{"the_compositor_ends", true, 69}),
                         case_test::case_name);

}  // namespace
