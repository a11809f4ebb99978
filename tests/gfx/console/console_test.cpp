// The console fallback, end to end: facility_probe runs with no display, on a pseudo-terminal
// or with standard input from a pipe, /dev/null or nothing; keys typed reach it as codes and
// held keys, it prints nothing, and the terminal gets its modes back however it ends.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/gfx/probe_process.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unused_display.h"

namespace {

using namespace std::chrono_literals;
using probe::Input;
using probe::ProbeProcess;
using test_support::eventually;

constexpr auto patience = 10s;  // generous: CI machines are shared and ASan is slow

// Starts the probe and waits until its screen attempt is over and keys are being read.
void expect_ready(ProbeProcess& p) {
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(p.wait_for("ready 0", patience)) << p.lines_text() << " output: " << p.output();
}

void expect_raw(const termios& modes) {
    EXPECT_EQ(modes.c_lflag & ICANON, 0u) << "still canonical";
    EXPECT_EQ(modes.c_lflag & ECHO, 0u) << "still echoing";
    EXPECT_NE(modes.c_lflag & ISIG, 0u) << "Ctrl+C would no longer interrupt";
}

void expect_exit_code(ProbeProcess& p, int code) {
    const auto exit = p.wait_exit(patience);
    ASSERT_TRUE(exit.has_value()) << "still running; reports: " << p.lines_text();
    EXPECT_TRUE(exit->exited) << "killed by signal " << exit->signal;
    EXPECT_EQ(exit->status, code);
}

TEST(ConsoleKeys, TypedKeysBecomeCodesAndEscapeEndsTheRun) {
    ProbeProcess p({});
    const termios before = p.modes_before_start();
    expect_ready(p);
    expect_raw(p.terminal_modes());

    struct Typed {
        std::string bytes;
        std::string report;
    };
    const Typed typed[] = {
        {"\x1b[A", "key FF 48"},    {"\x1bOB", "key FF 50"},   {"\x1b[D", "key FF 4B"},
        {"\x1b[1;5C", "key FF 4D"}, {"\x1b[1~", "key FF 47"},  {"\x1b[5~", "key FF 49"},
        {"\x1b[15~", "key FF 3F"},  {"\x1b[24~", "key FF 86"}, {"\r", "key 0D"},
        {"\n", "key 0D"},           {"\x7f", "key 08"},        {"a", "key 61"},
        {"\xC3\xA9", "key E9"},
    };
    for (const Typed& t : typed) {
        p.type(t.bytes);
        EXPECT_TRUE(p.wait_for(t.report, patience)) << t.report << "; got " << p.lines_text();
    }
    p.type("\x1b");  // alone: counts once no byte follows in time
    EXPECT_TRUE(p.wait_for("key 1B", patience)) << p.lines_text();
    EXPECT_TRUE(p.wait_for("bye", patience)) << p.lines_text();
    expect_exit_code(p, 0);
    EXPECT_TRUE(probe::same_modes(p.terminal_modes(), before));
    EXPECT_EQ(p.output(), "");
}

// Types Right, then a repeat of it every 20 ms (a fifth of the time a press holds by itself,
// as a fast auto-repeat sends them) for `span`. False when this thread was kept from typing for
// longer than `longest_gap` on the way (a busy machine): the key may then lapse by rights.
bool type_right_with_repeats(ProbeProcess& p, std::chrono::milliseconds span,
                             std::chrono::milliseconds longest_gap) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto last = start;
    bool steady = true;
    p.type("\x1b[C");
    while (Clock::now() - start < span) {
        std::this_thread::sleep_for(20ms);
        p.type("\x1b[C");
        const auto now = Clock::now();
        steady = steady && now - last <= longest_gap;
        last = now;
    }
    return steady;
}

TEST(ConsoleKeys, AnArrowIsHeldWhileItsRepeatsKeepComing) {
    ProbeProcess p({});
    expect_ready(p);
    for (int attempt = 1; attempt <= 5; ++attempt) {
        const std::size_t before = p.history().size();
        // Three times the hold time: only the repeats can keep the key down that long.
        const bool steady = type_right_with_repeats(p, 300ms, 60ms);
        p.type("\x1b[D");  // a marker: by the time Left is reported, Right must still be down
        ASSERT_TRUE(p.wait_for("down 75", patience)) << p.lines_text();
        // No more repeats: both released after the hold time (read together, in either order).
        ASSERT_TRUE(p.wait_for_all({"up 77", "up 75"}, patience)) << p.lines_text();
        if (!steady) continue;
        // Every report from the first press to the marker: one press, never released between.
        const std::vector<std::string> seen(p.history().begin() + static_cast<long>(before),
                                            p.history().end());
        const auto marker = std::find(seen.begin(), seen.end(), "down 75");
        std::string reports;
        for (auto line = seen.begin(); line != marker; ++line)
            reports += "[" + *line + "] ";
        EXPECT_EQ(std::count(seen.begin(), marker, "down 77"), 1) << reports;
        EXPECT_EQ(std::count(seen.begin(), marker, "up 77"), 0)
            << "released between repeats: " << reports;
        p.type("\x1b");
        expect_exit_code(p, 0);
        return;
    }
    GTEST_SKIP() << "five times this machine kept the test from typing the repeats on time";
}

struct EndCase {
    const char* name;
    int signal;         // sent with kill(); 0 for the other ways
    std::string typed;  // typed into the terminal instead
    bool exits;         // ends with exit status 0, else by the signal
};

class ConsoleEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(ConsoleEnds, TheTerminalGetsItsModesBack) {
    const EndCase& c = GetParam();
    ProbeProcess p({Input::terminal, {{"PROBE_EXIT_KEY", "x"}}, {}});
    const termios before = p.modes_before_start();
    expect_ready(p);
    expect_raw(p.terminal_modes());
    if (c.signal != 0)
        kill(p.pid(), c.signal);
    else
        p.type(c.typed);
    const auto exit = p.wait_exit(patience);
    ASSERT_TRUE(exit.has_value()) << "still running";
    if (c.exits) {
        EXPECT_TRUE(exit->exited) << "killed by signal " << exit->signal;
        EXPECT_EQ(exit->status, 0);
    } else {
        EXPECT_FALSE(exit->exited);
        EXPECT_EQ(exit->signal, c.signal == 0 ? SIGINT : c.signal);
    }
    const termios after = p.terminal_modes();
    EXPECT_TRUE(probe::same_modes(after, before))
        << "lflag before " << std::hex << before.c_lflag << " after " << after.c_lflag;
    EXPECT_EQ(p.output(), "");
}

INSTANTIATE_TEST_SUITE_P(, ConsoleEnds,
                         ::testing::Values(EndCase{"return_from_main", 0, "\x1b", true},
                                           EndCase{"exit_call", 0, "x", true},
                                           EndCase{"ctrl_c_typed", 0, "\x03", false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The probe's environment for a run that a crash signal may end: the address sanitizer's own
// handlers (a sanitizer build) would otherwise take SIGSEGV, SIGBUS and SIGFPE and exit
// with a report, where an ordinary build dies by the signal.
std::vector<std::pair<std::string, std::string>> signal_default_environment() {
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    std::string options = sanitizer != nullptr ? sanitizer : "";
    options += ":handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";
    return {{"ASAN_OPTIONS", options}};
}

// Whatever signal ends the run (every one whose default action ends a process), the terminal
// gets its modes back first, and the process still dies by that signal so that its parent can
// tell which.
class ConsoleEndsBySignal : public ::testing::TestWithParam<int> {};

TEST_P(ConsoleEndsBySignal, TheTerminalGetsItsModesBackAndTheStatusNamesTheSignal) {
    const int signal_number = GetParam();
    ProbeProcess p({Input::terminal, signal_default_environment(), {}});
    const termios before = p.modes_before_start();
    expect_ready(p);
    expect_raw(p.terminal_modes());
    kill(p.pid(), signal_number);
    const auto exit = p.wait_exit(patience);
    ASSERT_TRUE(exit.has_value()) << "still running";
    EXPECT_FALSE(exit->exited) << "exited with " << exit->status;
    EXPECT_EQ(exit->signal, signal_number);
    const termios after = p.terminal_modes();
    EXPECT_TRUE(probe::same_modes(after, before))
        << "lflag before " << std::hex << before.c_lflag << " after " << after.c_lflag;
    EXPECT_EQ(p.output(), "");
}

std::string signal_case_name(const ::testing::TestParamInfo<int>& info) {
    const int s = info.param;
    if (s >= SIGRTMIN && s <= SIGRTMAX) return "RTMIN_plus_" + std::to_string(s - SIGRTMIN);
    const char* name = sigabbrev_np(s);
    return name != nullptr ? std::string(name) : "signal_" + std::to_string(s);
}

INSTANTIATE_TEST_SUITE_P(, ConsoleEndsBySignal,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2,
                                           SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGSYS,
                                           SIGPWR, SIGSTKFLT, SIGPIPE, SIGIO, SIGSEGV, SIGBUS,
                                           SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGRTMIN, SIGRTMIN + 7,
                                           SIGRTMAX),
                         signal_case_name);

TEST(ConsolePipe, DeliversCodesWithoutTouchingTheTerminal) {
    ProbeProcess p({Input::pipe, {}, {}});
    const termios before = p.modes_before_start();
    expect_ready(p);
    EXPECT_TRUE(probe::same_modes(p.terminal_modes(), before));
    p.type("\x1b[Bq");
    EXPECT_TRUE(p.wait_for("key FF 50", patience)) << p.lines_text();
    EXPECT_TRUE(p.wait_for("key 71", patience)) << p.lines_text();
    EXPECT_TRUE(probe::same_modes(p.terminal_modes(), before));
    // An Escape that is the last byte of the input needs no timeout.
    p.type("\x1b");
    p.close_input();
    EXPECT_TRUE(p.wait_for("key 1B", patience)) << p.lines_text();
    expect_exit_code(p, 0);
    EXPECT_EQ(p.output(), "");
}

// A thread of a process, as /proc shows it: nanoseconds on a CPU so far, and how often it has
// gone to sleep by itself.
struct ThreadUse {
    long long run_ns = 0;
    long long sleeps = 0;
};

ThreadUse thread_use(pid_t pid, const std::string& tid) {
    const std::string task = "/proc/" + std::to_string(pid) + "/task/" + tid;
    ThreadUse use;
    std::ifstream(task + "/schedstat") >> use.run_ns;
    std::ifstream status(task + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            use.sleeps = std::stoll(line.substr(line.find(':') + 1));
    return use;
}

// Every thread but the main one, by id.
std::vector<std::string> other_threads(pid_t pid) {
    std::vector<std::string> threads;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error))
        if (entry.path().filename() != std::to_string(pid))
            threads.push_back(entry.path().filename().string());
    return threads;
}

struct NoInputCase {
    const char* name;
    Input input;
};

class ConsoleWithoutInput : public ::testing::TestWithParam<NoInputCase> {};

// With nothing to read, the reader must wait, not spin or poll: while the probe's own loop
// goes to sleep and wakes 200 times (it polls every 2 ms), the other threads wake hardly at all
// and run for less time than that loop did. Measured against the loop, not the clock, so that a
// busy machine changes nothing.
TEST_P(ConsoleWithoutInput, RunsOnWithoutKeysOrSpinning) {
    ProbeProcess p({GetParam().input, {}, {}});
    const termios before = p.modes_before_start();
    expect_ready(p);
    const std::string main_thread = std::to_string(p.pid());
    const std::vector<std::string> others = other_threads(p.pid());
    const auto others_use = [&] {
        ThreadUse sum;
        for (const std::string& tid : others) {
            const ThreadUse use = thread_use(p.pid(), tid);
            sum.run_ns += use.run_ns;
            sum.sleeps += use.sleeps;
        }
        return sum;
    };
    const ThreadUse loop_before = thread_use(p.pid(), main_thread);
    const ThreadUse others_before = others_use();
    ASSERT_TRUE(eventually(
        [&] { return thread_use(p.pid(), main_thread).sleeps - loop_before.sleeps >= 200; },
        patience))
        << "the probe's loop stopped";
    const ThreadUse loop_after = thread_use(p.pid(), main_thread);
    const ThreadUse others_after = others_use();
    EXPECT_LE(others_after.sleeps - others_before.sleeps, 5) << "wakes of the other threads";
    EXPECT_LT(others_after.run_ns - others_before.run_ns, loop_after.run_ns - loop_before.run_ns)
        << "ns on a CPU: the other threads against the probe's loop";
    EXPECT_FALSE(p.wait_exit(0ms).has_value()) << "ended by itself";
    EXPECT_TRUE(probe::same_modes(p.terminal_modes(), before));
    kill(p.pid(), SIGTERM);
    const auto exit = p.wait_exit(patience);
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->signal, SIGTERM);
    EXPECT_EQ(p.output(), "");
    for (const auto& line : p.lines())
        EXPECT_EQ(line.rfind("key", 0), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(, ConsoleWithoutInput,
                         ::testing::Values(NoInputCase{"dev_null", Input::dev_null},
                                           NoInputCase{"closed", Input::closed}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A dead Wayland display: a name in an empty runtime folder, or a path in it.
enum class DeadWayland { no, by_name, by_path };

struct DisplayCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> env;
    bool dead_x = false;  // DISPLAY names a display number no X server holds
    DeadWayland dead_wayland = DeadWayland::no;
};

class NoScreen : public ::testing::TestWithParam<DisplayCase> {};

// No window can open: the probe says so, stays silent (no SDL or libwayland warning) and reads
// the terminal.
TEST_P(NoScreen, FallsBackToTheTerminalSilently) {
    const DisplayCase& c = GetParam();
    std::vector<std::pair<std::string, std::string>> env = c.env;
    if (c.dead_x) {
        const auto display = test_support::unused_x_display();
        ASSERT_TRUE(display) << "every display number this test tries is taken";
        env.emplace_back("DISPLAY", *display);
    }
    // The folder is new and empty, so no compositor's socket can be in it.
    const test_support::TempDir runtime_dir("console-runtime");
    ASSERT_FALSE(runtime_dir.path().empty());
    if (c.dead_wayland == DeadWayland::by_name) {
        env.emplace_back("XDG_RUNTIME_DIR", runtime_dir.path().string());
        env.emplace_back("WAYLAND_DISPLAY", "no-such-wayland");
    } else if (c.dead_wayland == DeadWayland::by_path) {
        env.emplace_back("WAYLAND_DISPLAY", (runtime_dir.path() / "none").string());
    }
    ProbeProcess p({Input::terminal, env, {"XDG_RUNTIME_DIR"}});
    expect_ready(p);
    expect_raw(p.terminal_modes());
    p.type("\x1b[A");
    EXPECT_TRUE(p.wait_for("key FF 48", patience)) << p.lines_text();
    p.type("\x1b");
    expect_exit_code(p, 0);
    EXPECT_EQ(p.output(), "");
}

INSTANTIATE_TEST_SUITE_P(
    , NoScreen,
    ::testing::Values(DisplayCase{"no_display", {}}, DisplayCase{"dead_x_server", {}, true},
                      DisplayCase{"empty_display", {{"DISPLAY", ""}}},
                      DisplayCase{"dead_wayland", {}, false, DeadWayland::by_name},
                      DisplayCase{"wayland_without_runtime_dir",
                                  {{"WAYLAND_DISPLAY", "wayland-0"}}},
                      DisplayCase{"dead_wayland_and_dead_x", {}, true, DeadWayland::by_path}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
