// The real program against what a hostile world gives it: a background bitmap rewritten and cut
// while it starts, one that never delivers (a FIFO with no writer, /dev/zero), standard
// descriptors closed at start, and job control (Ctrl+Z, fg) in an interactive shell.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/program_process.h"
#include "tests/support/child_environment.h"
#include "tests/support/terminal_child.h"
#include "tests/support/x11_session.h"

namespace {

using namespace std::chrono_literals;
using e2e::ProgramProcess;

const std::filesystem::path assets_dir = UNICORN_ASSETS_DIR;
const std::filesystem::path executable = UNICORN_EXECUTABLE;

constexpr auto patience = 10s;  // generous: CI machines are shared and ASan is slow

// A working directory holding copies of the shipped bitmaps, removed at the end.
class ArtDirectory {
  public:
    ArtDirectory() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "unicorn-hostile-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
        for (const char* name : {"background.bmp", "unicorn1.bmp", "unicorn2.bmp"})
            std::filesystem::copy_file(assets_dir / name, path_ / name);
    }
    ~ArtDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const char* name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

std::string read_text(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
    const std::string text = read_text(path);
    return {text.begin(), text.end()};
}

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// The program in its window: it came up, ends with 0 on Escape and printed nothing.
void expect_window_then_escape_ends_it(x11_test::X11Session& x, ProgramProcess& program) {
    const auto window = x.find_window("unicorn", patience);
    ASSERT_TRUE(window) << "no window; still running: " << program.running();
    ASSERT_TRUE(x.focus_window(*window));
    ASSERT_TRUE(x.tap_key("Escape", 40ms));
    const auto code = program.wait_for_exit(patience);
    ASSERT_TRUE(code) << "not ended by Escape; killed by signal "
                      << program.ended_by_signal().value_or(0);
    EXPECT_EQ(*code, 0);
    EXPECT_EQ(program.stdout_text(), "");
    EXPECT_EQ(program.stderr_text(), "");
}

e2e::ProgramOptions in_window(const x11_test::X11Session& x, const ArtDirectory& dir) {
    return e2e::on_x_display(executable, dir.path(), x.display_name());
}

// Each start loads the background while another thread rewrites it and cuts it to a random
// length: the program must come up every time (it once died of SIGBUS about every other start)
// and end normally.
TEST(HostileBackground, RewrittenAndCutWhileTheProgramStarts) {
    x11_test::X11Session x;
    ASSERT_TRUE(x.ok()) << x.error();
    ArtDirectory dir;
    const auto bytes = read_bytes(dir / "background.bmp");
    ASSERT_FALSE(bytes.empty());
    for (int start = 0; start < 4; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        std::atomic<bool> stop{false};
        std::thread writer([&] {
            const int fd = open((dir / "background.bmp").c_str(), O_WRONLY | O_CLOEXEC);
            if (fd < 0) return;
            std::mt19937 random(static_cast<unsigned>(start));
            std::uniform_int_distribution<std::size_t> length(0, bytes.size());
            while (!stop) {
                if (pwrite(fd, bytes.data(), bytes.size(), 0) < 0) break;
                if (ftruncate(fd, static_cast<off_t>(length(random))) != 0) break;
            }
            close(fd);
        });
        ProgramProcess program(in_window(x, dir));
        ASSERT_TRUE(program.started());
        // The window opens before the art loads; the loads follow at once.
        const bool shown = x.find_window("unicorn", patience).has_value();
        std::this_thread::sleep_for(300ms);
        stop = true;
        writer.join();
        program.wait_for_exit(0ms);
        ASSERT_TRUE(shown && program.running())
            << "window shown: " << shown
            << ", killed by signal: " << program.ended_by_signal().value_or(0);
        expect_window_then_escape_ends_it(x, program);
    }
}

struct NeverDeliversCase {
    const char* name;
    bool fifo;  // else a symlink to /dev/zero
};

// Shown as its name, so the test lists (and CTest) name each case the same on every run.
void PrintTo(const NeverDeliversCase& c, std::ostream* out) {
    *out << c.name;
}

class NeverDelivers : public ::testing::TestWithParam<NeverDeliversCase> {};

// A background that would never end (or never begin) is not waited on: the window comes up
// and Escape ends the run as usual.
TEST_P(NeverDelivers, StartUpDoesNotWaitForTheBackground) {
    x11_test::X11Session x;
    ASSERT_TRUE(x.ok()) << x.error();
    ArtDirectory dir;
    const auto background = dir / "background.bmp";
    std::filesystem::remove(background);
    if (GetParam().fifo) {
        ASSERT_EQ(mkfifo(background.c_str(), 0600), 0);
    } else {
        ASSERT_EQ(symlink("/dev/zero", background.c_str()), 0);
    }
    ProgramProcess program(in_window(x, dir));
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(x.find_window("unicorn", patience)) << "no window";
    // The loads follow the window at once. What the program has read by then (its X traffic,
    // its art) is far below the megabytes that reading /dev/zero to any cap would take.
    std::this_thread::sleep_for(500ms);
    std::ifstream io("/proc/" + std::to_string(program.pid()) + "/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") {
            EXPECT_LT(value, 4 << 20) << "bytes read by the program";
        }
    }
    expect_window_then_escape_ends_it(x, program);
    if (GetParam().fifo) {
        // A program still blocked in open() would be let go by this writer; it must not have
        // needed it.
        const int writer = open(background.c_str(), O_WRONLY | O_NONBLOCK);
        EXPECT_LT(writer, 0) << "someone is still reading the FIFO";
        if (writer >= 0) close(writer);
    }
}

INSTANTIATE_TEST_SUITE_P(, NeverDelivers,
                         ::testing::Values(NeverDeliversCase{"fifo_without_writer", true},
                                           NeverDeliversCase{"dev_zero_symlink", false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// ---- Standard descriptors closed at start ----

std::string link_of(pid_t pid, int fd) {
    std::error_code error;
    const auto target = std::filesystem::read_symlink(
        "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), error);
    return error ? "(closed)" : target.string();
}

struct ClosedCase {
    const char* name;
    bool close_fd[3];  // the rest: fd 0 on /dev/null, fds 1 and 2 on a pipe of the test's
};

// Shown as its name, so the test lists (and CTest) name each case the same on every run.
void PrintTo(const ClosedCase& c, std::ostream* out) {
    *out << c.name;
}

class ClosedStandardFds : public ::testing::TestWithParam<ClosedCase> {};

// The closed ones are on /dev/null once the program runs, the open ones are its own still, and
// the X connection (a socket) is on none of them.
TEST_P(ClosedStandardFds, ReopenedOnDevNullAndTheOthersKept) {
    const ClosedCase& c = GetParam();
    x11_test::X11Session x;
    ASSERT_TRUE(x.ok()) << x.error();
    ArtDirectory dir;
    int output[2];
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd < 3; ++fd) {
        if (c.close_fd[fd])
            posix_spawn_file_actions_addclose(&actions, fd);
        else if (fd == 0)
            posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        else
            posix_spawn_file_actions_adddup2(&actions, output[1], fd);
    }
    posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
    std::vector<std::string> env_text = test_support::child_environment(
        {{"DISPLAY", x.display_name()}, {"UNICORN_GFX_BACKEND", "x11"}}, {"SDL_VIDEODRIVER"});
    std::vector<char*> env = test_support::env_pointers(env_text);
    std::string exe = executable.string();
    char* argv[] = {exe.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    ASSERT_EQ(spawned, 0);

    const auto window = x.find_window("unicorn", patience);
    EXPECT_TRUE(window) << "no window";
    const std::string pipe_link = "pipe:[" + std::to_string([&] {
                                      struct stat info {};
                                      fstat(output[0], &info);
                                      return info.st_ino;
                                  }()) +
                                  "]";
    const auto expected = [&](int fd) {
        return c.close_fd[fd] || fd == 0 ? std::string("/dev/null") : pipe_link;
    };
    // The window shows while it is still being set up, and meanwhile stderr points at
    // /dev/null (SDL's complaints are silenced): wait for that moment to pass.
    wait_until(
        [&] {
            for (int fd = 0; fd < 3; ++fd)
                if (link_of(pid, fd) != expected(fd)) return false;
            return true;
        },
        patience);
    for (int fd = 0; fd < 3; ++fd)
        EXPECT_EQ(link_of(pid, fd), expected(fd)) << "fd " << fd;
    // The X connection is open by now (the window is up): it must have gone above 2.
    for (int fd = 0; fd < 3; ++fd)
        EXPECT_EQ(link_of(pid, fd).rfind("socket:", 0), std::string::npos) << "fd " << fd;

    if (window) {
        x.focus_window(*window);
        x.tap_key("Escape", 40ms);
    }
    int status = 0;
    const bool ended = wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; }, patience);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "not ended by Escape with 0";
    char printed[64];
    const ssize_t got = read(output[0], printed, sizeof printed);
    EXPECT_EQ(got, 0) << "printed something";
    close(output[0]);
}

INSTANTIATE_TEST_SUITE_P(, ClosedStandardFds,
                         ::testing::Values(ClosedCase{"all_three", {true, true, true}},
                                           ClosedCase{"input_and_error", {true, false, true}},
                                           ClosedCase{"output_only", {false, true, false}}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// ---- Job control ----

// An interactive bash on a pseudo-terminal of its own, reading lines without readline (so that
// only the program ever changes the terminal's modes) and started in `directory`, where it also
// keeps its history rather than in the tester's home.
class InteractiveShell {
  public:
    explicit InteractiveShell(const std::filesystem::path& directory)
        : child_({"/bin/bash", "--norc", "--noprofile", "--noediting", "-i"},
                 test_support::child_environment(
                     {{"PS1", "$ "},
                      {"TERM", "xterm"},
                      {"HISTFILE", (directory / ".bash_history").string()}},
                     {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}),
                 directory) {}

    bool started() const { return child_.started(); }

    void type(const std::string& bytes) {
        if (!child_.type(bytes)) ADD_FAILURE() << "could not type " << bytes;
    }

    // Waits for `condition`, reading what the shell writes meanwhile so that it never blocks.
    bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            child_.read_output();
            if (condition()) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(5ms);
        }
    }

    termios modes() const {
        termios modes{};
        tcgetattr(child_.terminal(), &modes);
        return modes;
    }

    const std::string& output() const { return child_.output(); }

    // Whether the shell has the terminal (its own process group in the foreground), as it takes
    // it back once it has seen its job stop: only then is a line typed surely the shell's.
    bool in_foreground() const {
        return child_.pid() > 0 && tcgetpgrp(child_.terminal()) == child_.pid();
    }

  private:
    test_support::TerminalChild child_;
};

bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

bool canonical(const termios& modes) {
    return (modes.c_lflag & ICANON) != 0 && (modes.c_lflag & ECHO) != 0;
}

// The state letter of /proc/<pid>/stat: R, S, T (stopped), Z; '-' when gone.
char process_state(pid_t pid) {
    const std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t after_name = stat.rfind(") ");
    return after_name == std::string::npos || after_name + 2 >= stat.size() ? '-'
                                                                            : stat[after_name + 2];
}

enum class Step { ctrl_z, bg, fg };

struct JobControlCase {
    const char* name;
    bool started_in_background;  // with `&`
    std::vector<Step> steps;     // after it has started, before Escape
};

// Shown as its name, so the test lists (and CTest) name each case the same on every run.
void PrintTo(const JobControlCase& c, std::ostream* out) {
    *out << c.name;
}

class JobControl : public ::testing::TestWithParam<JobControlCase> {};

// No display, run from an interactive shell: Ctrl+Z stops it with the terminal as the shell
// had it, `bg` (or `&`) lets it run on without touching the terminal, `fg` brings the program's
// modes (keys unechoed, Escape read at once), Escape ends it with 0, and `stty -a` afterwards
// says what it said before.
TEST_P(JobControl, EscapeEndsItAfterwardsWithTheTerminalAsBefore) {
    if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no /bin/bash for an interactive shell";
    ArtDirectory dir;
    InteractiveShell shell(dir.path());
    ASSERT_TRUE(shell.started());
    const auto exists = [&](const char* name) { return std::filesystem::exists(dir / name); };

    ASSERT_TRUE(
        shell.wait_until([&] { return shell.output().find("$ ") != std::string::npos; }, patience))
        << "no prompt: " << shell.output();
    const termios shell_modes = shell.modes();
    shell.type("stty -a > before && touch before.done\n");
    ASSERT_TRUE(shell.wait_until([&] { return exists("before.done"); }, patience))
        << shell.output();

    const std::string background = GetParam().started_in_background ? " &" : "";
    shell.type("sh -c 'echo $$ > pid.tmp && mv pid.tmp pid && exec \"$0\"' '" +
               executable.string() + "'" + background + "\n");
    ASSERT_TRUE(shell.wait_until([&] { return exists("pid"); }, patience)) << shell.output();
    const pid_t pid = std::stoi(read_text(dir / "pid"));
    if (GetParam().started_in_background) {
        // The terminal is the shell's: the program neither changes it nor is stopped by it.
        shell.type("touch started.done\n");
        ASSERT_TRUE(shell.wait_until([&] { return exists("started.done"); }, patience));
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(same_modes(shell.modes(), shell_modes)) << "changed from the background";
        EXPECT_NE(process_state(pid), 'T') << "stopped in the background";
    } else {
        ASSERT_TRUE(shell.wait_until([&] { return !canonical(shell.modes()); }, patience))
            << "the program never set its modes";
    }

    for (const Step step : GetParam().steps) {
        switch (step) {
            case Step::ctrl_z:
                shell.type("\x1a");
                ASSERT_TRUE(shell.wait_until([&] { return process_state(pid) == 'T'; }, patience))
                    << "not stopped by Ctrl+Z: state " << process_state(pid);
                EXPECT_TRUE(shell.wait_until([&] { return same_modes(shell.modes(), shell_modes); },
                                             patience))
                    << "stopped with the terminal in other modes than the shell's";
                ASSERT_TRUE(shell.wait_until([&] { return shell.in_foreground(); }, patience))
                    << "the shell never took the terminal back: " << shell.output();
                break;
            case Step::bg:
                shell.type("bg\n");
                ASSERT_TRUE(shell.wait_until([&] { return process_state(pid) != 'T'; }, patience))
                    << "not running after bg";
                // Running in the background, it leaves the terminal to the shell, and what is
                // typed there is the shell's: this line must not stop it.
                shell.type("touch bg.done\n");
                ASSERT_TRUE(shell.wait_until([&] { return exists("bg.done"); }, patience))
                    << shell.output();
                std::this_thread::sleep_for(300ms);
                EXPECT_TRUE(same_modes(shell.modes(), shell_modes))
                    << "changed from the background";
                EXPECT_NE(process_state(pid), 'T') << "stopped in the background";
                break;
            case Step::fg:
                shell.type("fg\n");
                ASSERT_TRUE(shell.wait_until(
                    [&] { return process_state(pid) != 'T' && !canonical(shell.modes()); },
                    patience))
                    << "after fg the terminal stayed in the shell's modes: state "
                    << process_state(pid);
                break;
        }
    }

    shell.type("\x1b");
    ASSERT_TRUE(shell.wait_until(
        [&] {
            const char state = process_state(pid);
            return state == '-' || state == 'Z';
        },
        patience))
        << "Escape did not end it";
    shell.type("echo $? > status; stty -a > after && touch after.done\n");
    ASSERT_TRUE(shell.wait_until([&] { return exists("after.done"); }, patience)) << shell.output();
    EXPECT_EQ(read_text(dir / "status"), "0\n");
    EXPECT_EQ(read_text(dir / "after"), read_text(dir / "before"));
    shell.type("exit\n");
}

INSTANTIATE_TEST_SUITE_P(
    , JobControl,
    ::testing::Values(
        JobControlCase{"ctrl_z_then_fg", false, {Step::ctrl_z, Step::fg}},
        JobControlCase{"ctrl_z_bg_then_fg", false, {Step::ctrl_z, Step::bg, Step::fg}},
        JobControlCase{"stopped_twice", false, {Step::ctrl_z, Step::fg, Step::ctrl_z, Step::fg}},
        JobControlCase{"started_in_background_then_fg", true, {Step::fg}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
