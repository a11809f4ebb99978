// A new keymap from sway while an arrow is held, seen through facility_probe (which reports
// every held-key change and key code). sway sends it with a keyboard leave and an enter that
// lists no key down, and the release of a key its own keyboard held before never comes: so
// the arrow is let go as the keymap comes, is not pressed again, nothing is left held once
// every key is up, and keys typed after the change type what the new keymap says. Two ways a
// keymap comes mid-hold: sway's own keyboard given another layout (sway nested in Xvfb, keys
// through XTEST by X keycode, the kernel's number + 8), and on headless sway a second virtual
// keyboard (wtype) typing while the first holds the arrow, whose keymap sway sends as it
// becomes the seat's keyboard.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/gfx/probe_process.h"
#include "tests/support/eventually.h"
#include "tests/support/other_user.h"
#include "tests/support/shared_folder.h"
#include "tests/support/sway_session.h"
#include "tests/support/x11_session.h"

namespace {

using namespace std::chrono_literals;

constexpr auto patience = 10s;

// X keycodes on Xvfb's PC keyboard: the arrow, the key that types y in us and z in de, F1, F2.
constexpr int keycode_right = 114, keycode_y_of_us = 29, keycode_f1 = 67, keycode_f2 = 68;

const std::string down_right = "down 77", up_right = "up 77", right_code = "key FF 4D";
const std::string f1_code = "key FF 3B", f2_code = "key FF 3C";

// The report lines from `from` on that are key codes.
std::vector<std::string> codes_since(const probe::ProbeProcess& p, std::size_t from) {
    std::vector<std::string> codes;
    const auto& history = p.history();
    for (std::size_t i = from; i < history.size(); ++i)
        if (history[i].rfind("key ", 0) == 0) codes.push_back(history[i]);
    return codes;
}

bool reported_since(const probe::ProbeProcess& p, std::size_t from, const std::string& line) {
    const auto& history = p.history();
    for (std::size_t i = from; i < history.size(); ++i)
        if (history[i] == line) return true;
    return false;
}

// The scancodes held after every report so far, replayed from the "down N" and "up N" lines.
std::set<std::string> still_held(const probe::ProbeProcess& p) {
    std::set<std::string> held;
    for (const auto& line : p.history()) {
        if (line.rfind("down ", 0) == 0) held.insert(line.substr(5));
        if (line.rfind("up ", 0) == 0) held.erase(line.substr(3));
    }
    return held;
}

// Reads the probe's reports until no key reads held, for at most the patience: the held keys
// are polled apart from the codes, so a key's release may be reported after a later key's code.
bool nothing_held_in_the_end(probe::ProbeProcess& p) {
    return test_support::eventually(
        [&] {
            p.wait_for("\n", 20ms);  // reads what came; no report line holds a newline
            return still_held(p).empty();
        },
        patience);
}

std::string all_reports(const probe::ProbeProcess& p) {
    std::string text;
    for (const auto& line : p.history())
        text += "[" + line + "] ";
    return text;
}

// What the reports since the arrow was held (`held_from`) must show once a key typed after the
// new keymap (`typed`) and F1 came: the arrow let go, as sway's enter says, and not pressed
// again, and the key typed by the new keymap.
void expect_the_change(const probe::ProbeProcess& p, std::size_t held_from,
                       const std::string& typed) {
    // The arrow's own repeats while it was held, before the change, on a slow day.
    std::vector<std::string> codes = codes_since(p, held_from);
    while (!codes.empty() && codes.front() == right_code)
        codes.erase(codes.begin());
    EXPECT_EQ(codes, (std::vector<std::string>{typed, f1_code}))
        << "not what the new keymap types: " << all_reports(p);
    EXPECT_TRUE(reported_since(p, held_from, up_right))
        << "the arrow sway no longer counts as down is still held: " << all_reports(p);
    EXPECT_FALSE(reported_since(p, held_from, down_right))
        << "the arrow was pressed again: " << all_reports(p);
}

class KeymapWhileHeldOnSway : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"sway", "swaymsg", "wtype"})
            if (!x11_test::installed(tool)) GTEST_SKIP() << tool << " is not installed";
        user = test_support::unused_user();
        if (!user) GTEST_SKIP() << "needs root, to run sway as a regular user";
        probe_copy = copies.copy_runnable(FACILITY_PROBE);
        ASSERT_FALSE(probe_copy.empty());
    }

    // The probe as sway's client, every key reported (no frames drawn: the window shows black).
    std::unique_ptr<probe::ProbeProcess> start_probe(const x11_test::SwaySession& sway,
                                                     probe::Input input) {
        probe::Options options{input, {}, {}};
        for (const auto& [name, value] : sway.client_env())
            options.set_env.emplace_back(name, value);
        options.set_env.emplace_back("HOME", copies.path().string());
        options.run_as = sway.user();
        options.executable = probe_copy.string();
        return std::make_unique<probe::ProbeProcess>(options);
    }

    std::optional<test_support::UnusedUser> user;
    test_support::SharedFolder copies{"unicorn-probe-sway-keymap"};
    std::filesystem::path probe_copy;
};

TEST_F(KeymapWhileHeldOnSway, ALayoutChangeLetsTheArrowGoCleanlyAndTheNewLayoutTypes) {
    x11_test::X11Session x;
    ASSERT_TRUE(x.ok()) << x.error();
    x11_test::SwaySession sway(
        user->uid, user->gid,
        x11_test::SwayOptions{1, x.display_name(), {"input type:keyboard xkb_layout us"}});
    ASSERT_TRUE(sway.ok()) << sway.error();
    // Keys go to sway's window, which covers the screen, by the pointer.
    ASSERT_TRUE(x.focus_root(x11_test::X11Session::RootFocus::pointer_root));
    ASSERT_TRUE(x.move_pointer(x11_test::SwaySession::output_width / 2,
                               x11_test::SwaySession::output_height / 2));
    const auto p = start_probe(sway, probe::Input::terminal);
    ASSERT_TRUE(p->wait_for("ready 1", patience)) << p->lines_text() << p->output();
    // F2 until its code comes: from then on keys reach the window.
    bool reached = false;
    for (int tries = 0; tries < 30 && !reached; ++tries) {
        ASSERT_TRUE(x.tap_key_code(keycode_f2, 10ms));
        reached = p->wait_for(f2_code, 300ms);
    }
    ASSERT_TRUE(reached) << "keys never reached the window: " << p->lines_text();

    ASSERT_TRUE(x.key_down_code(keycode_right));
    ASSERT_TRUE(p->wait_for_all({down_right, right_code}, patience)) << p->lines_text();
    const std::size_t held_from = p->history().size();
    // sway has sent the keymap before it answers; XTEST's keys come after.
    ASSERT_EQ(sway.command("input type:keyboard xkb_layout de"), 0);
    ASSERT_TRUE(x.tap_key_code(keycode_y_of_us, 10ms));
    ASSERT_TRUE(x.tap_key_code(keycode_f1, 10ms));
    ASSERT_TRUE(p->wait_for(f1_code, patience)) << p->lines_text();
    expect_the_change(*p, held_from, "key 7A");  // the German layout's z

    ASSERT_TRUE(x.key_up_code(keycode_right));
    ASSERT_TRUE(x.tap_key_code(keycode_f1, 10ms));
    ASSERT_TRUE(p->wait_for(f1_code, patience)) << p->lines_text();
    EXPECT_TRUE(nothing_held_in_the_end(*p)) << "left held: " << all_reports(*p);
    EXPECT_FALSE(reported_since(*p, held_from, down_right))
        << "the arrow was pressed again: " << all_reports(*p);
    EXPECT_EQ(p->output(), "");
}

TEST_F(KeymapWhileHeldOnSway, AnotherKeyboardsKeymapLetsTheArrowGoCleanlyAndTypesItsKeys) {
    x11_test::SwaySession sway(user->uid, user->gid);
    ASSERT_TRUE(sway.ok()) << sway.error();
    const auto p = start_probe(sway, probe::Input::dev_null);
    ASSERT_TRUE(p->wait_for("ready 1", patience)) << p->lines_text() << p->output();
    // wtype's keyboard reaches the window a moment after wtype starts: it waits first. The
    // first holds the arrow long past what the second types.
    const auto holding =
        sway.start({"wtype", "-s", "300", "-P", "Right", "-s", "4000", "-p", "Right"});
    ASSERT_TRUE(holding->started());
    ASSERT_TRUE(p->wait_for_all({down_right, right_code}, patience)) << p->lines_text();
    const std::size_t held_from = p->history().size();
    ASSERT_EQ(sway.run({"wtype", "-s", "300", "x", "-k", "F1"}), 0);
    ASSERT_TRUE(p->wait_for(f1_code, patience)) << p->lines_text();
    ASSERT_TRUE(holding->running()) << "the arrow was let go before the other keyboard typed";
    expect_the_change(*p, held_from, "key 78");

    // The first keyboard lets go of its arrow and goes away; then a third types F1, until its
    // code comes: with no keyboard left the seat had none, and the window takes the new one
    // only once sway says it has one again, which a loaded machine may make later than wtype's
    // wait.
    ASSERT_TRUE(test_support::eventually([&] { return !holding->running(); }, patience));
    bool reached = false;
    for (int tries = 0; tries < 10 && !reached; ++tries) {
        ASSERT_EQ(sway.run({"wtype", "-s", "300", "-k", "F1"}), 0);
        reached = p->wait_for(f1_code, 2s);
    }
    ASSERT_TRUE(reached) << "F1 never reached the window: " << all_reports(*p);
    EXPECT_TRUE(nothing_held_in_the_end(*p)) << "left held: " << all_reports(*p);
    EXPECT_FALSE(reported_since(*p, held_from, down_right))
        << "the arrow was pressed again: " << all_reports(*p);
    EXPECT_EQ(p->output(), "");
}

}  // namespace
