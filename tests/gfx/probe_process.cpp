/*
 * Runs the probe in a forked child that leads a new session, with a pseudo-terminal as its
 * controlling terminal, stdout and stderr. Its stdin is chosen by Input, and its report pipe sits
 * at the descriptor named in PROBE_REPORT_FD. The parent reads report lines through read_reports.
 * Each line goes into lines_, which the waits consume, and into history_, which keeps everything.
 * read_output drains the non-blocking pty master into output_. wait_exit reaps the child and then
 * drains the report pipe to end of file. The destructor kills and reaps any child that wait_exit
 * did not reap.
 */
#include "tests/gfx/probe_process.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "tests/support/child_environment.h"

namespace probe {
namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 so that poll never receives a negative timeout, which would make it wait without
// end.
int ms_left(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Places `fd` at `target` in a child about to exec, keeping it open across the exec.
void move_to(int fd, int target) {
    // dup2 onto itself changes nothing, so a pipe end already at the target would keep the
    // FD_CLOEXEC that pipe2 set and vanish at exec; the flag is cleared instead.
    if (fd == target)
        fcntl(target, F_SETFD, 0);
    else
        dup2(fd, target);
}

// Where the report pipe goes when the probe runs under a descriptor limit: above any limit a
// test sets.
constexpr int high_report_fd = 200;

// A seccomp program (made before fork) that fails `calls` with their errors and allows every
// other system call.
std::vector<sock_filter> failing_calls_filter(const std::vector<FailingCall>& calls) {
    std::vector<sock_filter> program;
    // Loads the system call number. Each FailingCall adds a compare and a return: on a match it
    // falls through to the return, otherwise it skips over it. Two calls give 1 + 2·2 + 1 = 6
    // instructions. The errno is masked to SECCOMP_RET_DATA's 16 bits.
    program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    for (const FailingCall& call : calls) {
        program.push_back(
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(call.number), 0, 1));
        program.push_back(
            BPF_STMT(BPF_RET | BPF_K,
                     SECCOMP_RET_ERRNO | (static_cast<__u32>(call.error) & SECCOMP_RET_DATA)));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    return program;
}

}  // namespace

ProbeProcess::ProbeProcess(const Options& options) {
    // A test runner started without standard descriptors (CI gives no stdin) would otherwise
    // hand out 0-2 below and the child's rearranging would overwrite them.
    for (int fd = 0; fd < 3; ++fd)
        if (fcntl(fd, F_GETFD) == -1) open("/dev/null", O_RDWR);
    // On any early return pid_ stays -1, so started() reports false.
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
    tcgetattr(slave_, &modes_before_start_);
    // The master and slave must not leak into the probe. The slave reaches it only through dup2
    // onto 0 to 2, whose copies do not carry close-on-exec.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    // Non-blocking, so read_output stops when nothing is waiting instead of hanging.
    fcntl(master_, F_SETFL, O_NONBLOCK);
    int report_pipe[2], input_pipe[2] = {-1, -1};
    if (pipe2(report_pipe, O_CLOEXEC) != 0) return;
    // input_pipe stays {-1, -1} unless Input::pipe; input_ then stays -1 and type() writes to the
    // master.
    if (options.input == Input::pipe && pipe2(input_pipe, O_CLOEXEC) != 0) return;
    // The environment is built before fork: the child of a threaded test may only call what is
    // safe after fork, which allocating is not.
    std::vector<std::string> unset = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    unset.insert(unset.end(), options.unset_env.begin(), options.unset_env.end());
    test_support::EnvPairs set = options.set_env;
    const int report_fd = options.descriptor_limit ? high_report_fd : 3;
    set.emplace_back("PROBE_REPORT_FD", std::to_string(report_fd));
    std::vector<std::string> environment = test_support::child_environment(set, unset);
    std::vector<sock_filter> filter = failing_calls_filter(options.failing_calls);
    // Points into `filter`, which stays alive in this frame across fork, so the child installs it
    // without allocating.
    const sock_fprog filter_program{static_cast<unsigned short>(filter.size()), filter.data()};
    std::vector<char*> envp = test_support::env_pointers(environment);
    const char* const argv[] = {options.executable.c_str(), nullptr};

    pid_ = fork();
    if (pid_ == 0) {
        // The new session makes the child a process-group leader, and TIOCSCTTY then makes the pty
        // its controlling terminal.
        setsid();
        ioctl(slave_, TIOCSCTTY, 0);
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);  // SIGQUIT ends it without a core file
        dup2(slave_, 1);
        dup2(slave_, 2);
        switch (options.input) {
            case Input::terminal:
                dup2(slave_, 0);
                break;
            case Input::pipe:
                dup2(input_pipe[0], 0);
                break;
            case Input::dev_null: {
                const int null = open("/dev/null", O_RDONLY);
                // If open already returned descriptor 0, it is in place and no dup2 is needed.
                if (null != 0) dup2(null, 0);
                break;
            }
            case Input::closed:
                close(0);
                break;
        }
        // This runs after stdin, stdout and stderr are placed, so the pipe lands at 3 or 200
        // without clobbering them.
        move_to(report_pipe[1], report_fd);
        // Signals the test runner ignores or blocks must not carry over to the probe.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            signal(s, SIG_DFL);
        // Supplementary groups and the gid go first, because after setuid drops root they can no
        // longer be changed. The distinct _exit codes 123 to 127 tell which step failed through
        // wait_exit's status.
        if (options.run_as && (setgroups(0, nullptr) != 0 || setgid(options.run_as->second) != 0 ||
                               setuid(options.run_as->first) != 0))
            _exit(126);
        // PR_SET_NO_NEW_PRIVS lets a non-root process install a filter. The filter applies from
        // execve on, so it reaches the probe itself.
        if (!options.failing_calls.empty() &&
            (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
             prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter_program) != 0))
            _exit(125);
        if (options.descriptor_limit) {
            // Whatever this test program holds open without close-on-exec would count.
            close_range(3, static_cast<unsigned>(report_fd) - 1, 0);
            close_range(static_cast<unsigned>(report_fd) + 1, ~0U, 0);
            const rlimit limit{*options.descriptor_limit, *options.descriptor_limit};
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(124);
        }
        if (options.address_space_limit) {
            const rlimit limit{*options.address_space_limit, *options.address_space_limit};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(123);
        }
        execve(argv[0], const_cast<char* const*>(argv), envp.data());
        _exit(127);
    }
    // With the parent's write end closed, the report pipe reads end of file once every process
    // holding the child's copy has closed it.
    close(report_pipe[1]);
    reports_ = report_pipe[0];
    if (input_pipe[0] >= 0) close(input_pipe[0]);
    input_ = input_pipe[1];
}

ProbeProcess::~ProbeProcess() {
    // exit_ is set only when wait_exit has reaped the child; otherwise it is killed and reaped
    // here so no zombie remains.
    if (pid_ > 0 && !exit_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    for (const int fd : {master_, slave_, input_, reports_})
        if (fd >= 0) close(fd);
}

void ProbeProcess::type(const std::string& bytes) {
    // For Input::terminal, dev_null and closed, bytes written to the master arrive as the
    // terminal's input.
    const int fd = input_ >= 0 ? input_ : master_;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        // The master is non-blocking, so EAGAIN and EINTR retry the write; any other error gives
        // up and leaves the rest unwritten.
        if (wrote < 0 && errno != EINTR && errno != EAGAIN) return;
        if (wrote > 0) done += static_cast<std::size_t>(wrote);
    }
}

void ProbeProcess::close_input() {
    if (input_ >= 0) close(input_);
    input_ = -1;
}

termios ProbeProcess::terminal_modes() const {
    termios modes{};
    tcgetattr(slave_, &modes);
    return modes;
}

void ProbeProcess::read_reports(int timeout_ms) {
    if (reports_ < 0) return;
    pollfd p{reports_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return;
    char buffer[512];
    const ssize_t got = read(reports_, buffer, sizeof buffer);
    // A read of 0 is end of file. Setting reports_ to -1 ends the wait loops and wait_exit's
    // drain.
    if (got <= 0) {
        close(reports_);
        reports_ = -1;
        return;
    }
    // A line stays in partial_ until its newline arrives. For example, "key 61\nre" yields the
    // line "key 61" and leaves "re" pending.
    partial_.append(buffer, static_cast<std::size_t>(got));
    for (std::size_t end = partial_.find('\n'); end != std::string::npos;
         end = partial_.find('\n')) {
        lines_.push_back(partial_.substr(0, end));
        history_.push_back(lines_.back());
        partial_.erase(0, end + 1);
    }
}

bool ProbeProcess::wait_for_all(std::vector<std::string> wanted,
                                std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Each matching line removes one entry from `wanted`, so a duplicated wanted line needs as
        // many report lines.
        for (auto it = lines_.begin(); it != lines_.end();) {
            const auto found = std::find(wanted.begin(), wanted.end(), *it);
            if (found == wanted.end()) {
                ++it;
                continue;
            }
            wanted.erase(found);
            it = lines_.erase(it);
        }
        if (wanted.empty()) return true;
        if (reports_ < 0 || ms_left(deadline) == 0) return false;
        // Polls for at most 50 ms at a time, so the pty is drained regularly while waiting.
        read_reports(std::min(ms_left(deadline), 50));
        read_output();
    }
}

bool ProbeProcess::wait_for(const std::string& line, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    std::size_t checked = 0;
    for (;;) {
        // `checked` persists across rounds, so lines scanned once are not scanned again.
        for (; checked < lines_.size(); ++checked)
            if (lines_[checked] == line) {
                // Removes the matching line and every line before it from lines_; history_ keeps
                // them all.
                lines_.erase(lines_.begin(), lines_.begin() + static_cast<long>(checked) + 1);
                return true;
            }
        if (reports_ < 0 || ms_left(deadline) == 0) return false;
        read_reports(std::min(ms_left(deadline), 50));
        read_output();
    }
}

std::string ProbeProcess::lines_text() const {
    std::string text;
    for (const auto& line : lines_)
        text += "[" + line + "] ";
    return text;
}

std::optional<Exit> ProbeProcess::wait_exit(std::chrono::milliseconds timeout) {
    if (exit_) return exit_;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        // WNOHANG, with 5 ms sleeps between tries, lets the deadline be honoured.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            Exit e;
            e.exited = WIFEXITED(status);
            e.status = e.exited ? WEXITSTATUS(status) : 0;
            e.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            exit_ = e;
            // Reports the probe made just before exiting are collected before returning.
            while (reports_ >= 0)
                read_reports(100);
            read_output();
            return exit_;
        }
        if (ms_left(deadline) == 0) return std::nullopt;
        read_output();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void ProbeProcess::read_output() {
    char buffer[512];
    for (;;) {
        const ssize_t got = read(master_, buffer, sizeof buffer);
        if (got <= 0) return;
        output_.append(buffer, static_cast<std::size_t>(got));
    }
}

std::string ProbeProcess::output() {
    read_output();
    return output_;
}

bool same_modes(const termios& a, const termios& b) {
    // Compares the flag words and control characters, not the line speeds.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace probe
