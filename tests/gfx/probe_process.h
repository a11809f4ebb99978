#pragma once

// Runs facility_probe (see facility_probe.cpp) in a child process: on a pseudo-terminal of its
// own, or with standard input from a pipe, /dev/null or closed. Collects what it reports on its
// report pipe and whatever it writes to its stdout and stderr, which must stay empty.

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace probe {

enum class Input { terminal, pipe, dev_null, closed };

// A system call that fails in the probe (a seccomp filter set up before it starts): a kernel or
// a sandbox without it, say.
struct FailingCall {
    long number;  // __NR_... of <sys/syscall.h>
    int error;    // the errno it fails with
};

struct Options {
    Input input = Input::terminal;
    std::vector<std::pair<std::string, std::string>> set_env;  // besides DISPLAY etc. removed
    std::vector<std::string> unset_env;
    // Another user (uid, gid) to run it as, for a test run as root; `executable` is then a copy
    // of the probe that user can read.
    std::optional<std::pair<uid_t, gid_t>> run_as = std::nullopt;
    std::string executable = FACILITY_PROBE;
    // RLIMIT_NOFILE for the probe, as `ulimit -n` would set it. Its report pipe then lies above
    // the limit (a descriptor opened before the limit stays usable), so that the probe has what
    // the real program has under it: descriptors 0 to 2, and the rest up to the limit free.
    std::optional<rlim_t> descriptor_limit = std::nullopt;
    // RLIMIT_AS for the probe, as `ulimit -v` would set it (in bytes): where its allocations fail.
    std::optional<rlim_t> address_space_limit = std::nullopt;
    std::vector<FailingCall> failing_calls = {};
};

struct Exit {
    bool exited = false;  // else killed by `signal`
    int status = 0;
    int signal = 0;
};

class ProbeProcess {
  public:
    // The probe is always given a pseudo-terminal as its controlling terminal and its stdout and
    // stderr; with Input::terminal it is its standard input too.
    explicit ProbeProcess(const Options& options);
    ~ProbeProcess();
    ProbeProcess(const ProbeProcess&) = delete;
    ProbeProcess& operator=(const ProbeProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Types bytes: into the terminal (Input::terminal) or the pipe (Input::pipe).
    void type(const std::string& bytes);
    void close_input();  // Input::pipe: end of input

    // The terminal's modes now (read through the parent's own descriptor of it).
    termios terminal_modes() const;
    // Its modes as they were before the probe started, which a probe quick to set its own
    // leaves no time to read afterwards.
    const termios& modes_before_start() const { return modes_before_start_; }

    // Waits for a report line equal to `line`; every line read on the way is kept in lines().
    bool wait_for(const std::string& line, std::chrono::milliseconds timeout);
    // Waits for each of `lines`, in any order (reports made in the same instant come in the
    // probe's order, not the order of their causes); the lines found are taken out of lines().
    bool wait_for_all(std::vector<std::string> lines, std::chrono::milliseconds timeout);
    const std::vector<std::string>& lines() const { return lines_; }
    // Every report line received since the start, in order: the waits above take lines out of
    // lines(), never out of this.
    const std::vector<std::string>& history() const { return history_; }
    // Report lines received after `index`, as one string for a message.
    std::string lines_text() const;

    std::optional<Exit> wait_exit(std::chrono::milliseconds timeout);

    // All the probe wrote to its terminal (stdout, stderr, echo) until now.
    std::string output();

  private:
    void read_reports(int timeout_ms);
    void read_output();

    pid_t pid_ = -1;
    int master_ = -1;
    int slave_ = -1;
    int input_ = -1;  // write end of the stdin pipe
    int reports_ = -1;
    std::string partial_;
    std::vector<std::string> lines_;
    std::vector<std::string> history_;
    std::string output_;
    std::optional<Exit> exit_;
    termios modes_before_start_{};
};

// Whether two sets of terminal modes are the same in every field a program changes.
bool same_modes(const termios& a, const termios& b);

}  // namespace probe
