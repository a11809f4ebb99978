// Escape moved to another key, as editor users move it (`setxkbmap -option caps:swapescape`,
// an xmodmap, sway's `input type:keyboard xkb_options`): the key that types Escape now ends
// facility_probe, with status 0 and nothing printed on its terminal, and the key that typed it
// before does not (a marker key's code arrives after it first), while holding it still holds
// its own place. On a private Xvfb, and on sway nested in one, whose keyboard is then a
// keyboard of sway's own that its config sets up; XTEST presses keys there by their keycodes,
// which are places: Xvfb's keycodes are the kernel's numbers + 8.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/gfx/probe_process.h"
#include "tests/support/case_name.h"
#include "tests/support/other_user.h"
#include "tests/support/shared_folder.h"
#include "tests/support/sway_session.h"
#include "tests/support/x11_session.h"

namespace {

using namespace std::chrono_literals;

constexpr auto patience = 10s;

// X keycodes of keys on a PC keyboard, and the set-1 scancode of Esc's place.
constexpr int keycode_esc = 9, keycode_a = 38, keycode_caps_lock = 66, keycode_f1 = 67;
constexpr int keycode_f2 = 68;
constexpr int place_esc = 1;

// Report lines of the codes F1 and F2 queue.
const std::string f1_code = "key FF 3B", f2_code = "key FF 3C";

struct MovedEscapeCase {
    const char* name;
    std::vector<std::string> change;  // on X11: the client that moves Escape
    const char* sway_options;         // on sway: its keyboard's xkb_options
    int old_key;                      // a key that typed Escape before and no longer does, or 0
    int old_key_place;                // the set-1 scancode holding it holds
    std::vector<std::string> old_key_codes;  // what it queues now, as reported
    int escape_key;                          // the key that types Escape now
};

// Printed as its name, so that test listings (and CTest's test names) stay readable and stable.
void PrintTo(const MovedEscapeCase& c, std::ostream* os) {
    *os << c.name;
}

// The report lines from `from` on that are key codes, F2's left out.
std::vector<std::string> codes_since(const probe::ProbeProcess& p, std::size_t from) {
    std::vector<std::string> codes;
    const auto& history = p.history();
    for (std::size_t i = from; i < history.size(); ++i)
        if (history[i].rfind("key ", 0) == 0 && history[i] != f2_code) codes.push_back(history[i]);
    return codes;
}

// The keys of a case, pressed through XTEST on `x` once the probe's window has the keyboard.
void press_the_keys(x11_test::X11Session& x, probe::ProbeProcess& p, const MovedEscapeCase& c) {
    // F2 until its code comes: from then on keys reach the window.
    bool reached = false;
    for (int tries = 0; tries < 30 && !reached; ++tries) {
        ASSERT_TRUE(x.tap_key_code(keycode_f2, 10ms));
        reached = p.wait_for(f2_code, 300ms);
    }
    ASSERT_TRUE(reached) << "keys never reached the window: " << p.lines_text();

    if (c.old_key != 0) {
        const std::size_t start = p.history().size();
        ASSERT_TRUE(x.key_down_code(c.old_key));
        EXPECT_TRUE(p.wait_for("down " + std::to_string(c.old_key_place), patience))
            << "the key no longer typing Escape does not hold its own place: " << p.lines_text();
        ASSERT_TRUE(x.key_up_code(c.old_key));
        ASSERT_TRUE(x.tap_key_code(keycode_f1, 10ms));
        ASSERT_TRUE(p.wait_for(f1_code, patience)) << p.lines_text();
        std::vector<std::string> expected = c.old_key_codes;
        expected.push_back(f1_code);
        EXPECT_EQ(codes_since(p, start), expected) << "what the key that typed Escape queued";
    }

    ASSERT_TRUE(x.tap_key_code(c.escape_key, 20ms));
    EXPECT_TRUE(p.wait_for("bye", patience))
        << "the key typing Escape did not end it: " << p.lines_text();
    const auto exit = p.wait_exit(patience);
    ASSERT_TRUE(exit.has_value()) << "still running";
    EXPECT_TRUE(exit->exited) << "signal " << exit->signal;
    EXPECT_EQ(exit->status, 0);
    EXPECT_EQ(p.output(), "");
}

// ---- X11 ----

class MovedEscapeOnX11 : public ::testing::TestWithParam<MovedEscapeCase> {};

TEST_P(MovedEscapeOnX11, TheKeyThatTypesEscapeEndsItAndTheOldOneDoesNot) {
    const MovedEscapeCase& c = GetParam();
    if (!x11_test::installed(c.change[0])) GTEST_SKIP() << c.change[0] << " is not installed";
    x11_test::X11Session x;
    ASSERT_TRUE(x.ok()) << x.error();
    ASSERT_TRUE(x.run_client(c.change));
    probe::ProbeProcess p({probe::Input::terminal, {{"DISPLAY", x.display_name()}}, {}});
    ASSERT_TRUE(p.wait_for("ready 1", patience)) << p.lines_text() << p.output();
    const auto window = x.find_window("facility_probe", patience);
    ASSERT_TRUE(window) << "no window";
    ASSERT_TRUE(x.focus_window(*window));
    press_the_keys(x, p, c);
}

INSTANTIATE_TEST_SUITE_P(, MovedEscapeOnX11,
                         ::testing::Values(
                             // The Caps Lock key types Escape, the Esc key Caps Lock.
                             MovedEscapeCase{"SwapEscape",
                                             {"setxkbmap", "-option", "caps:swapescape"},
                                             nullptr,
                                             keycode_esc,
                                             place_esc,
                                             {},
                                             keycode_caps_lock},
                             MovedEscapeCase{
                                 "XmodmapSwapsEscapeAndA",
                                 {"xmodmap", "-e", "keycode 9 = a", "-e", "keycode 38 = Escape"},
                                 nullptr,
                                 keycode_esc,
                                 place_esc,
                                 {"key 61"},
                                 keycode_a},
                             // Both type Escape: the Caps Lock key ends it.
                             MovedEscapeCase{"CapsLockIsEscapeToo",
                                             {"setxkbmap", "-option", "caps:escape"},
                                             nullptr,
                                             0,
                                             0,
                                             {},
                                             keycode_caps_lock}),
                         case_test::case_name);

// ---- sway ----

class MovedEscapeOnSway : public ::testing::TestWithParam<MovedEscapeCase> {};

TEST_P(MovedEscapeOnSway, TheKeyThatTypesEscapeEndsItAndTheOldOneDoesNot) {
    const MovedEscapeCase& c = GetParam();
    if (!x11_test::installed("sway")) GTEST_SKIP() << "sway is not installed";
    const auto user = test_support::unused_user();
    if (!user) GTEST_SKIP() << "needs root, to run sway as a regular user";
    test_support::SharedFolder copies("unicorn-probe-moved-escape");
    const std::filesystem::path probe_copy = copies.copy_runnable(FACILITY_PROBE);
    ASSERT_FALSE(probe_copy.empty());
    x11_test::X11Session x;
    ASSERT_TRUE(x.ok()) << x.error();
    x11_test::SwaySession sway(
        user->uid, user->gid,
        x11_test::SwayOptions{1,
                              x.display_name(),
                              {std::string("input type:keyboard xkb_options ") + c.sway_options}});
    ASSERT_TRUE(sway.ok()) << sway.error();
    // Keys go to sway's window, which covers the screen, by the pointer.
    ASSERT_TRUE(x.focus_root(x11_test::X11Session::RootFocus::pointer_root));
    ASSERT_TRUE(x.move_pointer(x11_test::SwaySession::output_width / 2,
                               x11_test::SwaySession::output_height / 2));
    probe::Options options{probe::Input::terminal, {}, {}};
    for (const auto& [name, value] : sway.client_env())
        options.set_env.emplace_back(name, value);
    options.set_env.emplace_back("HOME", copies.path().string());
    options.run_as = sway.user();
    options.executable = probe_copy.string();
    probe::ProbeProcess p(options);
    ASSERT_TRUE(p.wait_for("ready 1", patience)) << p.lines_text() << p.output();
    press_the_keys(x, p, c);
}

INSTANTIATE_TEST_SUITE_P(
    , MovedEscapeOnSway,
    ::testing::Values(
        MovedEscapeCase{
            "SwapEscape", {}, "caps:swapescape", keycode_esc, place_esc, {}, keycode_caps_lock},
        MovedEscapeCase{"CapsLockIsEscapeToo", {}, "caps:escape", 0, 0, {}, keycode_caps_lock}),
    case_test::case_name);

}  // namespace
