// The facility's window on headless sway run as a regular user, seen through facility_probe:
// keys typed with wtype (a virtual keyboard), held keys cleared when another window takes the
// focus, auto-repeat done by the window itself, sway's close queueing a close request, and a
// size sway forces (fullscreen) showing the picture at the largest whole scale that fits, in
// the middle with black around.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "tests/gfx/probe_process.h"
#include "tests/support/eventually.h"
#include "tests/support/other_user.h"
#include "tests/support/shared_folder.h"
#include "tests/support/sway_session.h"

namespace {

using namespace std::chrono_literals;
using test_support::eventually;

constexpr auto patience = 10s;
constexpr std::uint32_t probe_colour = 0x3366CC;  // facility_probe's default fill

class ProbeOnSway : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"sway", "wtype", "grim", "swaymsg"})
            if (!x11_test::installed(tool)) GTEST_SKIP() << tool << " is not installed";
        user = test_support::unused_user();
        if (!user) GTEST_SKIP() << "needs root, to run sway as a regular user";
        probe_copy = copies.copy_runnable(FACILITY_PROBE);
        ASSERT_FALSE(probe_copy.empty());
        sway = std::make_unique<x11_test::SwaySession>(user->uid, user->gid);
        ASSERT_TRUE(sway->ok()) << sway->error();
        p = start_probe();
        ASSERT_TRUE(p->wait_for("ready 1", patience)) << p->lines_text() << p->output();
        ASSERT_TRUE(eventually([&] { return picture_shown(); }, patience))
            << "the probe's picture never showed on sway's output";
    }

    std::unique_ptr<probe::ProbeProcess> start_probe() {
        probe::Options options{probe::Input::dev_null, {{"PROBE_FRAME_MS", "18"}}, {}};
        for (const auto& [name, value] : sway->client_env())
            options.set_env.emplace_back(name, value);
        options.set_env.emplace_back("HOME", copies.path().string());
        options.run_as = sway->user();
        options.executable = probe_copy.string();
        return std::make_unique<probe::ProbeProcess>(options);
    }

    bool picture_shown() {
        const auto grab = sway->grab();
        if (!grab) return false;
        const auto window = x11_test::find_floating_window(*grab, 240, 160);
        return window && whole_picture_at(*grab, window->picture_x, window->picture_y);
    }

    static bool whole_picture_at(const x11_test::WindowPixels& grab, int left, int top,
                                 int width = 240, int height = 160) {
        if (left < 0 || top < 0 || left + width > grab.width || top + height > grab.height)
            return false;
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x)
                if (grab.at(x, y) != probe_colour) return false;
        return true;
    }

    // wtype's virtual keyboard reaches the window a moment after wtype starts: it waits first.
    std::vector<std::string> wtype(std::vector<std::string> keys) {
        std::vector<std::string> argv = {"wtype", "-s", "300"};
        argv.insert(argv.end(), keys.begin(), keys.end());
        return argv;
    }

    std::optional<test_support::UnusedUser> user;
    test_support::SharedFolder copies{"unicorn-probe-sway"};
    std::filesystem::path probe_copy;
    std::unique_ptr<x11_test::SwaySession> sway;
    std::unique_ptr<probe::ProbeProcess> p;
};

TEST_F(ProbeOnSway, KeysFromAVirtualKeyboardAndEscapeEndsIt) {
    ASSERT_EQ(sway->run(wtype({"a", "-k", "Up", "-k", "F1", "-k", "KP_8"})), 0);
    EXPECT_TRUE(p->wait_for("key 61", patience)) << p->lines_text();
    EXPECT_TRUE(p->wait_for("key FF 48", patience)) << p->lines_text();
    EXPECT_TRUE(p->wait_for("key FF 3B", patience)) << p->lines_text();
    ASSERT_EQ(sway->run(wtype({"-k", "Escape"})), 0);
    EXPECT_TRUE(p->wait_for("bye", patience)) << p->lines_text();
    const auto exit = p->wait_exit(patience);
    ASSERT_TRUE(exit && exit->exited);
    EXPECT_EQ(exit->status, 0);
    EXPECT_EQ(p->output(), "");
}

TEST_F(ProbeOnSway, AHeldKeyIsReleasedWhenAnotherWindowTakesTheFocus) {
    const auto holding = sway->start(wtype({"-P", "Right", "-s", "8000", "-p", "Right"}));
    ASSERT_TRUE(holding->started());
    ASSERT_TRUE(p->wait_for("down 77", patience)) << p->lines_text();
    // A second window: sway gives it the focus as it appears.
    const auto other = start_probe();
    ASSERT_TRUE(other->wait_for("ready 1", patience)) << other->lines_text();
    EXPECT_TRUE(p->wait_for("up 77", patience)) << "held key not cleared: " << p->lines_text();
    // Released by the focus leaving, not by the key coming up.
    EXPECT_TRUE(holding->running());
}

TEST_F(ProbeOnSway, AutoRepeatQueuesOneCodePerRepeatWhileTheKeyIsHeld) {
    // sway's repeat: 25 a second after 600 ms. Held 1.5 s: the press and about 20 repeats.
    // Then, from the same keyboard (a new one would bring a keymap, which stops any repeat), a
    // second of nothing and F1, then F2: any other key's press would stop a repeat that its
    // release missed, so only the second before F1 shows one (25 more codes).
    ASSERT_EQ(sway->run(wtype({"-P", "Right", "-s", "1500", "-p", "Right", "-s", "1000", "-k", "F1",
                               "-k", "F2"})),
              0);
    // Every report up to F1 read in; the codes are read in the order they were queued.
    ASSERT_TRUE(p->wait_for("key FF 3B", patience)) << p->lines_text();
    const auto& reports = p->history();
    const auto count_codes = [&] {
        return std::count(reports.begin(), reports.end(), "key FF 4D");
    };
    const auto all_reports = [&] {
        std::string text;
        for (const auto& line : reports)
            text += "[" + line + "] ";
        return text;
    };
    const auto codes = count_codes();
    EXPECT_GE(codes, 5) << all_reports();
    EXPECT_LE(codes, 40) << all_reports();
    EXPECT_NE(std::find(reports.begin(), reports.end(), "up 77"), reports.end()) << all_reports();
    // None after the release.
    ASSERT_TRUE(p->wait_for("key FF 3C", patience)) << p->lines_text();
    EXPECT_EQ(count_codes(), codes) << all_reports();
}

TEST_F(ProbeOnSway, SwaysCloseQueuesACloseRequestAndTheWindowStays) {
    ASSERT_EQ(sway->command("kill"), 0);
    EXPECT_TRUE(p->wait_for("key FF 6B", patience)) << p->lines_text();
    // A key typed after the close still reaches the window, so it is still there to grab. The
    // first keyboard sway has: typed again until it comes, in case the window took it later
    // than wtype's wait.
    bool reached = false;
    for (int tries = 0; tries < 10 && !reached; ++tries) {
        ASSERT_EQ(sway->run(wtype({"-k", "F1"})), 0);
        reached = p->wait_for("key FF 3B", 2s);
    }
    EXPECT_TRUE(reached) << "the window went away: " << p->lines_text();
    EXPECT_TRUE(picture_shown()) << "the window went away";
}

TEST_F(ProbeOnSway, AForcedSizeShowsThePictureAtTheLargestWholeScaleCentredInBlack) {
    ASSERT_EQ(sway->command("fullscreen enable"), 0);
    // 640 x 480: twice 240 x 160 fits, three times does not.
    const int width = 480, height = 320;
    const int left = (x11_test::SwaySession::output_width - width) / 2;
    const int top = (x11_test::SwaySession::output_height - height) / 2;
    std::optional<x11_test::WindowPixels> grab;
    const auto fullscreen_as_expected = [&] {
        grab = sway->grab();
        if (!grab || !whole_picture_at(*grab, left, top, width, height)) return false;
        for (int y = 0; y < grab->height; ++y)
            for (int x = 0; x < grab->width; ++x) {
                const bool inside = x >= left && x < left + width && y >= top && y < top + height;
                if (!inside && grab->at(x, y) != 0) return false;
            }
        return true;
    };
    EXPECT_TRUE(eventually(fullscreen_as_expected, patience))
        << "not the picture centred in black; grab is " << (grab ? grab->width : 0) << " wide";
    // Back to its own size: the whole picture again, with nothing of the black left over.
    ASSERT_EQ(sway->command("fullscreen disable"), 0);
    EXPECT_TRUE(eventually([&] { return picture_shown(); }, patience));
}

}  // namespace
