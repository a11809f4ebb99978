// A process short of what a window needs: few file descriptors (`ulimit -n 4` to 16) or little
// address space (`ulimit -v`, where allocations fail). The probe opens a window where what it
// needs can be had and goes on without one where it cannot; either way the keys come from
// somewhere, and Escape ends it with 0, having printed nothing, with the terminal as it was.
// Never a lost display (69) for what it could not have, never a crash.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/gfx/probe_process.h"
#include "tests/gfx/sway_probe.h"
#include "tests/gfx/way_out.h"
#include "tests/support/eventually.h"
#include "tests/support/process_tree.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_session.h"

namespace {

using namespace std::chrono_literals;
using test_support::eventually;

constexpr auto patience = 20s;                    // shared CI machines and ASan are slow
constexpr auto window_patience = 5s;              // for a key from a window that is there
constexpr std::uint32_t probe_colour = 0x3366CC;  // facility_probe's default fill

// A sanitizer build's undefined-behaviour checker opens a pipe of its own (two descriptors) the
// first time it checks an object's dynamic type, and reports a fault that is not there when it
// cannot: the limit there leaves it those two on top of the program's, and a program taking the
// rest leaves them too.
constexpr rlim_t checker_descriptors = UNICORN_SANITIZED ? 2 : 0;

// The checker's complaint when the program itself took those two before it needed them (a
// window's start using up all it may have): a type it could not read, on memory it could not
// show, though the object is there.
bool checker_lacked_descriptors(const std::string& output) {
    return UNICORN_SANITIZED && output.find("object has invalid vptr") != std::string::npos &&
           output.find("<memory cannot be printed>") != std::string::npos;
}

enum class Display { none, x11, sway };

const char* display_name(Display display) {
    const char* names[] = {"no_display", "x11", "sway"};
    return names[static_cast<int>(display)];
}

struct DescriptorCase {
    Display display;
    rlim_t limit;
    // Once the screen is open the program opens files until it has no descriptor left: what
    // the window needs later (a keymap sent when a keyboard comes) it must have kept.
    bool program_takes_the_rest = false;
};

std::string case_name(const ::testing::TestParamInfo<DescriptorCase>& info) {
    return std::string(display_name(info.param.display)) + "_limit_" +
           std::to_string(info.param.limit) +
           (info.param.program_takes_the_rest ? "_program_takes_the_rest" : "");
}

// The display's session for a case, and the probe's options on it.
struct Session {
    std::unique_ptr<x11_test::X11Session> x;
    probe::SwayProbe sway;
    probe::Options options{probe::Input::terminal, {}, {}};
};

// Starts `display`'s server (nothing for Display::none); a reason when it could not.
std::optional<std::string> start_session(Display display, Session& s) {
    if (display == Display::x11) {
        s.x = std::make_unique<x11_test::X11Session>();
        if (!s.x->ok()) return s.x->error();
        s.options.set_env.emplace_back("DISPLAY", s.x->display_name());
    } else if (display == Display::sway) {
        if (!s.sway.start()) return s.sway.error();
        s.options = s.sway.options(probe::Input::terminal);
    }
    return std::nullopt;
}

// Whether a window that said it opened may go before it has taken Escape: its process ended
// for want of memory (a window system's library ends its process when an allocation fails).
enum class WindowMayGo { no, yes };

// Escape typed into the terminal, which must have the keys (no window, or the window went).
void escape_from_the_terminal(probe::ProbeProcess& p, const char* why) {
    ASSERT_TRUE(probe::terminal_read_within(p, patience))
        << why << ", and the terminal has no keys: " << probe::how_it_stands(p) << "; "
        << p.lines_text() << p.output();
    p.type("\x1b");
}

// Once the probe said whether a screen opened: Escape from where the keys come from (the
// terminal without a window, the window's keyboard with one), and the probe ended by it.
void expect_a_way_out(Display display, Session& s, probe::ProbeProcess& p, bool window,
                      WindowMayGo may_go = WindowMayGo::no,
                      probe::ExcusedOutput excused = nullptr) {
    const bool may_go_away = may_go == WindowMayGo::yes;
    if (!window) {
        // No window: the keys come from the terminal.
        ASSERT_TRUE(probe::terminal_read_within(p, patience)) << "the terminal is left as it was";
        p.type("\x1b");
    } else if (display == Display::x11) {
        const auto shown =
            s.x->find_window("facility_probe", may_go_away ? window_patience : patience);
        if (!shown && may_go_away) {
            escape_from_the_terminal(p, "no window is on the X server");
        } else {
            ASSERT_TRUE(shown) << "said a screen opened, but no window is on the X server";
            const bool typed = s.x->focus_window(*shown) && s.x->tap_key("Escape", 20ms);
            if (!may_go_away) {
                ASSERT_TRUE(typed);
            } else if (!typed || !p.wait_for("key 1B", window_patience)) {
                escape_from_the_terminal(p, "Escape typed into the window was not read");
            }
        }
    } else {
        ASSERT_EQ(display, Display::sway) << "a screen with no display to show it on";
        // A window on sway: shown, and Escape from a keyboard that comes once it is up (its
        // keymap is a descriptor the compositor sends).
        const bool shown = eventually([&] { return s.sway.picture_shown(probe_colour); },
                                      may_go_away ? window_patience : patience);
        if (!shown && may_go_away) {
            escape_from_the_terminal(p, "the picture never showed");
        } else {
            ASSERT_TRUE(shown) << "said a screen opened, but its picture never showed";
            ASSERT_EQ(s.sway.type({"-k", "Escape"}), 0);
            // A window whose memory ran out on the way (for the keyboard's keymap, say) goes,
            // and gives the keys back to the terminal: Escape there, then.
            if (!p.wait_for("key 1B", window_patience))
                escape_from_the_terminal(p, "Escape typed into the window was not read");
        }
    }
    probe::expect_ended_by_escape(p, patience, excused);
}

// The probe on `display`, with what `limit(session, options)` adds to its options, followed to
// its end: it says whether a screen opened, and Escape from where the keys come from ends it.
template <typename Limit>
void expect_a_way_out_under(Display display, Limit limit, WindowMayGo may_go = WindowMayGo::no) {
    if (display == Display::sway)
        if (const auto missing = probe::SwayProbe::missing()) GTEST_SKIP() << *missing;
    Session session;
    if (const auto failed = start_session(display, session)) FAIL() << *failed;
    probe::Options options = session.options;
    limit(session, options);
    probe::ProbeProcess p(options);
    ASSERT_TRUE(p.started());
    const auto window = probe::screen_opened(p, patience);
    ASSERT_TRUE(window.has_value())
        << "never said whether a screen opened: " << probe::how_it_stands(p) << "; " << p.output();
    expect_a_way_out(display, session, p, *window, may_go);
}

// The tests' failing allocator preloaded into the probe (a copy sway's user can read, on sway),
// told when to fail by `variable` (see failing_allocations.c).
void preload_failing_allocations(Display display, const Session& session, probe::Options& options,
                                 const char* variable, const std::string& value) {
    const std::string shim = display == Display::sway
                                 ? session.sway.runnable_copy(FAILING_ALLOCATIONS)
                                 : std::string(FAILING_ALLOCATIONS);
    ASSERT_FALSE(shim.empty()) << "no copy of the failing allocator for sway's user";
    options.set_env.emplace_back("LD_PRELOAD", shim);
    options.set_env.emplace_back(variable, value);
}

class FewDescriptors : public ::testing::TestWithParam<DescriptorCase> {};

TEST_P(FewDescriptors, AWindowOrTheTerminalAndEscapeEndsItEitherWay) {
    const DescriptorCase c = GetParam();
    if (c.display == Display::sway)
        if (const auto missing = probe::SwayProbe::missing()) GTEST_SKIP() << *missing;
    Session session;
    if (const auto failed = start_session(c.display, session)) FAIL() << *failed;
    probe::Options options = session.options;
    options.descriptor_limit = c.limit + checker_descriptors;
    if (c.program_takes_the_rest)
        options.set_env.emplace_back("PROBE_LEAVE_DESCRIPTORS",
                                     std::to_string(checker_descriptors));
    probe::ProbeProcess p(options);
    ASSERT_TRUE(p.started());
    const auto window = probe::screen_opened(p, patience);
    if (!window && checker_lacked_descriptors(p.output()))
        GTEST_SKIP() << "the sanitizer's type check had no descriptors for its pipe";
    ASSERT_TRUE(window.has_value())
        << "never said whether a screen opened: " << probe::how_it_stands(p) << "; " << p.output();
    // The window's process has a type check of its own, which may come to need the pipe where
    // the program's did not.
    expect_a_way_out(c.display, session, p, *window, WindowMayGo::no, checker_lacked_descriptors);
}

INSTANTIATE_TEST_SUITE_P(
    , FewDescriptors,
    ::testing::Values(DescriptorCase{Display::none, 4}, DescriptorCase{Display::none, 5},
                      DescriptorCase{Display::none, 6}, DescriptorCase{Display::none, 7},
                      DescriptorCase{Display::none, 8}, DescriptorCase{Display::x11, 4},
                      DescriptorCase{Display::x11, 5}, DescriptorCase{Display::x11, 6},
                      DescriptorCase{Display::x11, 7}, DescriptorCase{Display::x11, 8},
                      DescriptorCase{Display::sway, 4}, DescriptorCase{Display::sway, 5},
                      DescriptorCase{Display::sway, 6}, DescriptorCase{Display::sway, 7},
                      DescriptorCase{Display::sway, 8}, DescriptorCase{Display::sway, 9},
                      DescriptorCase{Display::sway, 10}, DescriptorCase{Display::sway, 11},
                      DescriptorCase{Display::sway, 12}, DescriptorCase{Display::none, 6, true},
                      DescriptorCase{Display::x11, 8, true},
                      DescriptorCase{Display::sway, 12, true},
                      DescriptorCase{Display::sway, 16, true}),
    case_name);

struct AddressSpaceCase {
    Display display;
    int megabytes;
};

std::string address_case_name(const ::testing::TestParamInfo<AddressSpaceCase>& info) {
    return std::string(display_name(info.param.display)) + "_" +
           std::to_string(info.param.megabytes) + "_mb";
}

class LittleAddressSpace : public ::testing::TestWithParam<AddressSpaceCase> {};

// Limits from where the program cannot start at all to where a window has room: in between, a
// window system's libraries run out partway through (loading, connecting, making the window, its
// first key), each at its own limit on each machine, hence a close table.
TEST_P(LittleAddressSpace, AWindowOrTheTerminalAndEscapeEndsItEitherWay) {
    if (UNICORN_SANITIZED) GTEST_SKIP() << "a sanitizer maps terabytes of shadow memory";
    const AddressSpaceCase c = GetParam();
    expect_a_way_out_under(c.display, [&](Session&, probe::Options& options) {
        options.address_space_limit = static_cast<rlim_t>(c.megabytes) << 20;
    });
}

std::vector<AddressSpaceCase> address_space_cases() {
    std::vector<AddressSpaceCase> cases;
    for (const Display display : {Display::none, Display::x11, Display::sway}) {
        for (int megabytes = 12; megabytes <= 64; ++megabytes)
            cases.push_back({display, megabytes});
        for (const int megabytes : {80, 96, 128, 256})
            cases.push_back({display, megabytes});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(, LittleAddressSpace, ::testing::ValuesIn(address_space_cases()),
                         address_case_name);

struct AllocationCase {
    Display display;
    long first_failing;  // the first allocation of the process that fails, counted from 0
};

std::string allocation_case_name(const ::testing::TestParamInfo<AllocationCase>& info) {
    return std::string(display_name(info.param.display)) + "_from_" +
           std::to_string(info.param.first_failing);
}

class FailingAllocations : public ::testing::TestWithParam<AllocationCase> {};

// Every allocation from the case's on fails, whoever makes it: the C++ runtime, the loader, the
// facility, a window system's libraries. The first cases cover the facility's own start: the
// terminal's reader, its link and the terminal's modes, the framebuffer, the window's process
// and its thread; whatever of it cannot be had, the terminal's keys count. The later ones fall
// inside the window systems' libraries, which end their process when an allocation of theirs
// fails (libX11 asserts; xkbcommon writes through the null pointer it was given), or wait for
// good on a reply they had no room to read (libxcb): that is the window's process, and the
// window that said it opened may go, or stop counting as one that reads keys. The first allocation
// of all, the runtime's room for exceptions, is not among them: without it no C++ program can
// report that memory ran out.
TEST_P(FailingAllocations, AWindowOrTheTerminalAndEscapeEndsItEitherWay) {
    if (UNICORN_SANITIZED) GTEST_SKIP() << "a sanitizer's allocator cannot be preloaded over";
    const AllocationCase c = GetParam();
    expect_a_way_out_under(
        c.display,
        [&](Session& session, probe::Options& options) {
            preload_failing_allocations(c.display, session, options, "FAIL_ALLOCATIONS_FROM",
                                        std::to_string(c.first_failing));
        },
        WindowMayGo::yes);
}

// Memory runs out once the window is up: libwayland, with no room for a message, breaks the
// connection itself (ENOMEM). The compositor is still there: no lost display (69) but no window
// either, and the terminal's keys, which need no memory, end the run.
TEST(MemoryRunningOut, ABrokenConnectionOnSwayLeavesTheTerminalItsKeys) {
    if (UNICORN_SANITIZED) GTEST_SKIP() << "a sanitizer's allocator cannot be preloaded over";
    if (const auto missing = probe::SwayProbe::missing()) GTEST_SKIP() << *missing;
    Session session;
    if (const auto failed = start_session(Display::sway, session)) FAIL() << *failed;
    probe::Options options = session.options;
    const std::filesystem::path flag = session.sway.shared_folder() / "memory-gone";
    preload_failing_allocations(Display::sway, session, options, "FAIL_ALLOCATIONS_WHILE",
                                flag.string());
    probe::ProbeProcess p(options);
    ASSERT_TRUE(p.started());
    ASSERT_EQ(probe::screen_opened(p, patience), std::optional<bool>(true));
    ASSERT_TRUE(eventually([&] { return session.sway.picture_shown(probe_colour); }, patience));
    std::ofstream{flag};
    ASSERT_TRUE(std::filesystem::exists(flag));
    // The next frame's requests find no memory; the window goes.
    EXPECT_TRUE(eventually([&] { return !session.sway.picture_shown(probe_colour); }, patience))
        << "the window stayed: " << probe::how_it_stands(p);
    ASSERT_TRUE(probe::terminal_read_within(p, patience)) << probe::how_it_stands(p);
    p.type("\x1b");
    probe::expect_ended_by_escape(p, patience);
}

// The same on X11: libxcb, with no room for an event the server sent, shuts the connection
// itself. No lost display either: the window goes, and Escape typed into the terminal ends the
// run.
TEST(MemoryRunningOut, ABrokenConnectionOnX11LeavesTheTerminalItsKeys) {
    if (UNICORN_SANITIZED) GTEST_SKIP() << "a sanitizer's allocator cannot be preloaded over";
    Session session;
    if (const auto failed = start_session(Display::x11, session)) FAIL() << *failed;
    const test_support::TempDir folder("unicorn-memory-gone");
    const std::filesystem::path flag = folder.path() / "memory-gone";
    probe::Options options = session.options;
    preload_failing_allocations(Display::x11, session, options, "FAIL_ALLOCATIONS_WHILE",
                                flag.string());
    probe::ProbeProcess p(options);
    ASSERT_TRUE(p.started());
    ASSERT_EQ(probe::screen_opened(p, patience), std::optional<bool>(true));
    const auto shown = session.x->find_window("facility_probe", patience);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(session.x->focus_window(*shown));
    ASSERT_TRUE(session.x->tap_key("a", 20ms));
    ASSERT_TRUE(p.wait_for("key 61", patience)) << "the window never took a key";
    ASSERT_FALSE(probe::keys_from_terminal(p.terminal_modes())) << "the window has the keys";
    std::ofstream{flag};
    ASSERT_TRUE(std::filesystem::exists(flag));
    // A key the window has no memory to read.
    ASSERT_TRUE(session.x->tap_key("b", 20ms));
    ASSERT_TRUE(probe::terminal_read_within(p, patience))
        << "the keys never came back to the terminal: " << probe::how_it_stands(p);
    EXPECT_TRUE(
        eventually([&] { return !session.x->find_window("facility_probe", 0ms); }, patience))
        << "the window stayed";
    p.type("\x1b");
    probe::expect_ended_by_escape(p, patience);
}

std::vector<AllocationCase> allocation_cases() {
    std::vector<AllocationCase> cases;
    for (const Display display : {Display::none, Display::x11, Display::sway}) {
        for (long first = 1; first <= 30; ++first)
            cases.push_back({display, first});
        if (display == Display::none) continue;
        // Where the window systems' libraries are at work: their connection, the window, the
        // keymap, the first frames and keys.
        for (const long first : {40L, 50L, 75L, 100L, 125L, 150L, 175L, 200L, 250L})
            cases.push_back({display, first});
        for (long first = 300; first <= 1500; first += 100)
            cases.push_back({display, first});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(, FailingAllocations, ::testing::ValuesIn(allocation_cases()),
                         allocation_case_name);

// ---- The window's own process ends ----

struct WindowProcessCase {
    Display display;
    int signal;
    const char* name;
};

std::string window_process_case_name(const ::testing::TestParamInfo<WindowProcessCase>& info) {
    return std::string(display_name(info.param.display)) + "_" + info.param.name;
}

class WindowProcessEnds : public ::testing::TestWithParam<WindowProcessCase> {};

// The process that shows the window crashes (as a library's fault would crash it), is killed,
// or stops for good once it has taken a key and the program draws: the program is not held up
// by it for longer than a display may take to answer, the window goes, the terminal has the
// keys (again, on X11), and Escape typed there ends the run with 0 and nothing printed.
TEST_P(WindowProcessEnds, TheTerminalTakesTheKeysBackAndEscapeEndsTheRun) {
    const WindowProcessCase c = GetParam();
    if (UNICORN_SANITIZED && c.signal == SIGSEGV)
        GTEST_SKIP() << "the sanitizer reports a crash, which is what it is for";
    if (c.display == Display::sway)
        if (const auto missing = probe::SwayProbe::missing()) GTEST_SKIP() << *missing;
    Session session;
    if (const auto failed = start_session(c.display, session)) FAIL() << *failed;
    probe::Options options = session.options;
    options.set_env.emplace_back("PROBE_FRAME_MS", "18");
    probe::ProbeProcess p(options);
    ASSERT_TRUE(p.started());
    ASSERT_EQ(probe::screen_opened(p, patience), std::optional<bool>(true));
    std::optional<x11_test::WindowId> window;
    if (c.display == Display::x11) {
        window = session.x->find_window("facility_probe", patience);
        ASSERT_TRUE(window);
        ASSERT_TRUE(session.x->focus_window(*window));
        ASSERT_TRUE(session.x->tap_key("a", 20ms));
    } else {
        ASSERT_TRUE(eventually([&] { return session.sway.picture_shown(probe_colour); }, patience));
        ASSERT_EQ(session.sway.type({"a"}), 0);
    }
    ASSERT_TRUE(p.wait_for("key 61", patience)) << "the window never took a key";
    // Sway's seat has a keyboard only while wtype's is there: the terminal has the keys again
    // once it has gone, and only the X11 window keeps them.
    if (c.display == Display::x11) {
        ASSERT_FALSE(probe::keys_from_terminal(p.terminal_modes())) << "the window has the keys";
    }
    const std::vector<pid_t> processes = test_support::process_tree(p.pid());
    ASSERT_EQ(processes.size(), 2u) << "the window is not shown by a process of its own";
    ASSERT_EQ(kill(processes[1], c.signal), 0);

    ASSERT_TRUE(probe::terminal_read_within(p, patience))
        << "the keys never came back to the terminal: " << probe::how_it_stands(p);
    if (c.display == Display::x11) {
        EXPECT_TRUE(
            eventually([&] { return !session.x->find_window("facility_probe", 0ms); }, patience))
            << "the window stayed";
    } else {
        EXPECT_TRUE(eventually([&] { return !session.sway.picture_shown(probe_colour); }, patience))
            << "the window stayed";
    }
    p.type("\x1b");
    probe::expect_ended_by_escape(p, patience);
}

// The whole program stopped for longer than a window's process may take to copy a frame (job
// control stops the process group, both processes): neither could run, so its window's process
// is not taken for stuck when they go on. The window is still there and has the keys.
TEST(WindowProcess, StoppedWithTheProgramItIsNotTakenForStuck) {
    Session session;
    if (const auto failed = start_session(Display::x11, session)) FAIL() << *failed;
    probe::Options options = session.options;
    options.set_env.emplace_back("PROBE_FRAME_MS", "18");
    probe::ProbeProcess p(options);
    ASSERT_TRUE(p.started());
    ASSERT_EQ(probe::screen_opened(p, patience), std::optional<bool>(true));
    const auto window = session.x->find_window("facility_probe", patience);
    ASSERT_TRUE(window);
    const std::vector<pid_t> processes = test_support::process_tree(p.pid());
    ASSERT_EQ(processes.size(), 2u);
    // The window's process first, for a second, well within its 3 s: the program's side is then
    // sure to be waiting for it when the whole job stops.
    ASSERT_EQ(kill(processes[1], SIGSTOP), 0);
    std::this_thread::sleep_for(1s);
    // The probe leads its own process group, as a shell's job does.
    ASSERT_EQ(kill(-p.pid(), SIGSTOP), 0);
    std::this_thread::sleep_for(4s);  // longer than the 3 s a stuck window's process has
    ASSERT_EQ(kill(-p.pid(), SIGCONT), 0);
    ASSERT_TRUE(session.x->focus_window(*window));
    ASSERT_TRUE(session.x->tap_key("a", 20ms));
    EXPECT_TRUE(p.wait_for("key 61", patience)) << "the window lost its keys";
    EXPECT_EQ(test_support::process_tree(p.pid()).size(), 2u) << "the window's process was ended";
    ASSERT_TRUE(session.x->tap_key("Escape", 20ms));
    probe::expect_ended_by_escape(p, patience);
}

// The X server ends while the program sends frames as fast as it can: the window's process
// says the display is lost and ends, often with a frame of the program's unread (which resets
// the connection) or just before the program sends it the next one. Either way the program
// reads that last word, and the run ends as a lost display (69), silently, every time; twenty
// starts, as the order of those events varies from one to the next.
TEST(WindowProcess, ItsDisplayLostWhileFramesAreSentEndsTheRunAsLostEveryTime) {
    constexpr int starts = 20;
    int lost = 0;
    for (int start = 0; start < starts; ++start) {
        Session session;
        if (const auto failed = start_session(Display::x11, session)) FAIL() << *failed;
        probe::Options options = session.options;
        options.set_env.emplace_back("PROBE_FRAME_MS", "1");
        probe::ProbeProcess p(options);
        ASSERT_TRUE(p.started());
        ASSERT_EQ(probe::screen_opened(p, patience), std::optional<bool>(true));
        ASSERT_TRUE(session.x->find_window("facility_probe", patience));
        session.x->end_server();
        const auto exit = p.wait_exit(patience);
        ASSERT_TRUE(exit.has_value())
            << "start " << start << ": still running, " << probe::how_it_stands(p);
        EXPECT_TRUE(exit->exited) << "start " << start << ": signal " << exit->signal;
        EXPECT_EQ(p.output(), "") << "start " << start;
        if (exit->exited && exit->status == 69) ++lost;
    }
    EXPECT_EQ(lost, starts) << "starts that ended as a lost display";
}

std::vector<WindowProcessCase> window_process_cases() {
    std::vector<WindowProcessCase> cases;
    for (const Display display : {Display::x11, Display::sway}) {
        cases.push_back({display, SIGSEGV, "crashed"});
        cases.push_back({display, SIGABRT, "aborted"});
        cases.push_back({display, SIGKILL, "killed"});
        cases.push_back({display, SIGSTOP, "stopped"});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(, WindowProcessEnds, ::testing::ValuesIn(window_process_cases()),
                         window_process_case_name);

}  // namespace
