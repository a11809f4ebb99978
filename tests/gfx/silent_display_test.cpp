// A display that takes the connection and never answers (a hung X server or compositor, or a
// listener that is no display at all): the probe does not wait for it for good. While it waits,
// the terminal is in its modes and Escape typed there counts; once it gives up, it goes on to
// the next window system and then to the terminal, where that Escape ends it with 0, having
// printed nothing, with the terminal as it was.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/gfx/probe_process.h"
#include "tests/gfx/way_out.h"
#include "tests/support/case_name.h"
#include "tests/support/child_environment.h"
#include "tests/support/eventually.h"
#include "tests/support/silent_listener.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using test_support::eventually;

// Generous: each silent display is waited for a few seconds before it is given up, and CI
// machines are shared.
constexpr auto patience = 30s;

// Reads what the probe has reported so far: whether it said if a screen opened.
bool said_whether_a_screen_opened(probe::ProbeProcess& p) {
    p.wait_for("never said", 10ms);
    for (const std::string& line : p.history())
        if (line.rfind("ready", 0) == 0) return true;
    return false;
}

enum class Silent { x11_unix_socket, x11_tcp, wayland, wayland_and_x11 };

struct SilentCase {
    const char* name;
    Silent silent;
};

class SilentDisplay : public ::testing::TestWithParam<SilentCase> {};

TEST_P(SilentDisplay, EscapeTypedInTheTerminalMeanwhileEndsItSilently) {
    const Silent silent = GetParam().silent;
    const bool wayland = silent == Silent::wayland || silent == Silent::wayland_and_x11;
    const bool x11 = silent != Silent::wayland;
    test_support::EnvPairs env;

    // The compositor's socket in a runtime folder of the test's own.
    const test_support::TempDir runtime_dir("silent-runtime");
    ASSERT_FALSE(runtime_dir.path().empty());
    test_support::SilentListener compositor;
    if (wayland) {
        ASSERT_TRUE(compositor.listen_at_path((runtime_dir.path() / "wayland-silent").string()));
        env.emplace_back("XDG_RUNTIME_DIR", runtime_dir.path().string());
        env.emplace_back("WAYLAND_DISPLAY", "wayland-silent");
    }
    std::optional<test_support::SilentXDisplay> x_server;
    if (x11) {
        x_server = test_support::silent_x_display(silent == Silent::x11_tcp);
        ASSERT_TRUE(x_server) << "every display number this test tries is taken";
        env.emplace_back("DISPLAY", x_server->name);
    }
    test_support::SilentListener& first = wayland ? compositor : *x_server->listener;

    probe::ProbeProcess p({probe::Input::terminal, env, {"XDG_RUNTIME_DIR"}});
    ASSERT_TRUE(p.started());
    // Connected to the silent display, and waiting for its answer...
    ASSERT_TRUE(eventually([&] { return first.connected(); }, patience))
        << "never connected to the silent display; reports: " << p.lines_text();
    // ...the terminal's keys count meanwhile: nothing typed there is echoed. (Its modes set only
    // once the display was given up would come just before the probe says so.)
    ASSERT_TRUE(probe::terminal_read_within(p, patience)) << "the terminal is left as it was";
    EXPECT_FALSE(said_whether_a_screen_opened(p))
        << "the terminal was left as it was until the display was given up";
    p.type("\x1b");
    EXPECT_EQ(probe::screen_opened(p, patience), std::optional<bool>(false)) << p.lines_text();
    // Wayland given up on, the X display was tried next.
    if (wayland && x11) {
        EXPECT_TRUE(x_server->listener->connected());
    }
    probe::expect_ended_by_escape(p, patience);
}

INSTANTIATE_TEST_SUITE_P(, SilentDisplay,
                         ::testing::Values(SilentCase{"x11_unix_socket", Silent::x11_unix_socket},
                                           SilentCase{"x11_tcp", Silent::x11_tcp},
                                           SilentCase{"wayland", Silent::wayland},
                                           SilentCase{"wayland_then_x11", Silent::wayland_and_x11}),
                         case_test::case_name);

}  // namespace
