// Which backend shows the screen: the session's own (Wayland before X11, the terminal when
// neither answers), or the one UNICORN_GFX_BACKEND names. Seen through facility_probe on a
// pseudo-terminal, beside a private Xvfb and, where a case needs one, a headless weston.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "tests/gfx/probe_process.h"
#include "tests/support/case_name.h"
#include "tests/support/weston_session.h"
#include "tests/support/x11_session.h"

namespace {

using namespace std::chrono_literals;

constexpr auto patience = 10s;

struct ChoiceCase {
    const char* name;
    const char* variable;  // UNICORN_GFX_BACKEND, or nullptr for none
    bool with_wayland;     // a compositor beside the X server
    bool on_x11;           // expected: a window on the X server (else no window at all)
};

class BackendChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(BackendChoice, TheNamedOneOrTheSessionsOwnAndEscapeEndsIt) {
    const ChoiceCase c = GetParam();
    x11_test::X11Session x;
    ASSERT_TRUE(x.ok()) << x.error();
    std::unique_ptr<x11_test::WestonSession> weston;
    if (c.with_wayland) {
        weston = std::make_unique<x11_test::WestonSession>(
            x11_test::WestonSession::Backend::headless, "");
        if (!x11_test::installed("weston")) GTEST_SKIP() << weston->error();
        ASSERT_TRUE(weston->ok()) << weston->error();
    }
    probe::Options options{probe::Input::terminal, {{"DISPLAY", x.display_name()}}, {}};
    if (weston) {
        for (const auto& [name, value] : weston->client_env())
            options.set_env.emplace_back(name, value);
    }
    if (c.variable != nullptr) options.set_env.emplace_back("UNICORN_GFX_BACKEND", c.variable);
    probe::ProbeProcess p(options);
    const termios before = p.modes_before_start();
    if (c.on_x11) {
        ASSERT_TRUE(p.wait_for("ready 1", patience)) << p.lines_text() << p.output();
        const auto window = x.find_window("facility_probe", patience);
        ASSERT_TRUE(window) << "no window on the X server";
        ASSERT_TRUE(x.focus_window(*window));
        ASSERT_TRUE(x.tap_key("Escape", 20ms));
    } else {
        // No screen: the keys come from the terminal.
        ASSERT_TRUE(p.wait_for("ready 0", patience)) << p.lines_text() << p.output();
        p.type("\x1b");
    }
    EXPECT_TRUE(p.wait_for("bye", patience)) << p.lines_text();
    const auto exit = p.wait_exit(patience);
    ASSERT_TRUE(exit);
    ASSERT_TRUE(exit->exited) << "killed by signal " << exit->signal;
    EXPECT_EQ(exit->status, 0);
    EXPECT_TRUE(probe::same_modes(before, p.terminal_modes()));
    EXPECT_EQ(p.output(), "");
}

INSTANTIATE_TEST_SUITE_P(
    , BackendChoice,
    ::testing::Values(
        ChoiceCase{"x11_without_a_compositor", nullptr, false, true},
        ChoiceCase{"x11_named_beside_a_compositor", "x11", true, true},
        ChoiceCase{"console_named_beside_an_x_server", "console", false, false},
        ChoiceCase{"wayland_named_without_a_compositor_is_no_window", "wayland", false, false},
        ChoiceCase{"a_name_of_no_backend_is_no_choice", "no-such-backend", false, true},
        ChoiceCase{"an_empty_name_is_no_choice", "", false, true}),
    case_test::case_name);

}  // namespace
