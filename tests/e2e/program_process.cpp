/*
 * Runs a program as a child process with its standard output and error redirected to files in a
 * fresh temporary directory, and its standard input fed from a pipe or from /dev/null. The
 * constructor uses posix_spawn, or fork and execve when the program must run as another user.
 * wait_for_exit polls waitpid and keeps the exit code or signal, which running and the destructor
 * check so the child is reaped only once. The destructor deletes the directory, so output must be
 * read before then.
 */
#include "tests/e2e/program_process.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/support/child_environment.h"

namespace e2e {
namespace {

// Returns the whole file as bytes; a file that cannot be opened gives an empty string.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

ProgramProcess::ProgramProcess(const ProgramOptions& options) {
    std::string pattern = (std::filesystem::temp_directory_path() / "unicorn-run-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place. If it fails, pid_ stays -1, so started() reports
    // false.
    if (mkdtemp(pattern.data()) == nullptr) return;
    output_dir_ = pattern;

    int stdin_pipe[2] = {-1, -1};
    if (options.stdin_bytes && pipe(stdin_pipe) != 0) return;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.stdin_bytes) {
        posix_spawn_file_actions_adddup2(&actions, stdin_pipe[0], 0);
        // Both pipe ends are closed in the child after the dup, so no stray copy of the write end
        // stops its stdin from reaching end of file.
        posix_spawn_file_actions_addclose(&actions, stdin_pipe[0]);
        posix_spawn_file_actions_addclose(&actions, stdin_pipe[1]);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    const std::string out_path = (output_dir_ / "stdout").string();
    const std::string err_path = (output_dir_ / "stderr").string();
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addchdir_np(&actions, options.working_directory.c_str());

    std::vector<std::string> env_text = test_support::child_environment(
        {options.set_env.begin(), options.set_env.end()}, options.unset_env);
    std::vector<char*> env = test_support::env_pointers(env_text);
    std::string exe = options.executable.string();
    std::vector<std::string> argument_text{exe};
    argument_text.insert(argument_text.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv = test_support::env_pointers(argument_text);  // same shape as env

    pid_t pid = -1;
    if (!options.run_as) {
        if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), env.data()) == 0)
            pid_ = pid;
    } else {
        // Uses fork rather than posix_spawn because the process limit and ids must be changed
        // between fork and exec.
        pid = fork();
        if (pid == 0) {
            // Only what is safe after fork in a threaded test: descriptors, limits, ids, exec.
            const int in = options.stdin_bytes ? stdin_pipe[0] : open("/dev/null", O_RDONLY);
            const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            // Exit status 126 marks setup that failed before exec, and 127 an exec that failed.
            if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
                dup2(err, 2) < 0 || chdir(options.working_directory.c_str()) != 0)
                _exit(126);
            if (options.stdin_bytes) close(stdin_pipe[1]);
            const OtherUser& user = *options.run_as;
            if (user.process_limit) {
                const rlimit limit{*user.process_limit, *user.process_limit};
                if (setrlimit(RLIMIT_NPROC, &limit) != 0) _exit(126);
            }
            // Groups and gid are dropped before the uid, because once setuid switches to another
            // user the process can no longer change them.
            if (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0)
                _exit(126);
            execve(exe.c_str(), argv.data(), env.data());
            _exit(127);
        }
        if (pid > 0) pid_ = pid;
    }
    posix_spawn_file_actions_destroy(&actions);

    if (options.stdin_bytes) {
        // Closing the parent's read end leaves the child as its only holder. The loop retries
        // partial writes and stops on an error. Closing the write end then gives the child end of
        // file.
        close(stdin_pipe[0]);
        const std::string& bytes = *options.stdin_bytes;
        std::size_t written = 0;
        while (written < bytes.size()) {
            const ssize_t n = write(stdin_pipe[1], bytes.data() + written, bytes.size() - written);
            if (n <= 0) break;
            written += static_cast<std::size_t>(n);
        }
        close(stdin_pipe[1]);
    }
}

ProgramProcess::~ProgramProcess() {
    // Only a child that wait_for_exit has not yet reaped is killed and waited for.
    if (pid_ > 0 && !exit_code_ && !signal_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    if (!output_dir_.empty()) std::filesystem::remove_all(output_dir_, ignored);
}

bool ProgramProcess::running() {
    if (pid_ <= 0 || exit_code_ || signal_) return false;
    // A zero timeout makes a single non-blocking waitpid. A child ended by a signal also yields
    // nullopt, which is why signal_ is checked again.
    return !wait_for_exit(std::chrono::milliseconds(0)).has_value() && !signal_;
}

std::optional<int> ProgramProcess::wait_for_exit(std::chrono::milliseconds timeout) {
    // Once the child has been reaped, this returns the stored result without calling waitpid
    // again: the exit code, or nullopt after a signal.
    if (exit_code_ || signal_) return exit_code_;
    if (pid_ <= 0) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            if (WIFEXITED(status)) exit_code_ = WEXITSTATUS(status);
            if (WIFSIGNALED(status)) signal_ = WTERMSIG(status);
            return exit_code_;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::string ProgramProcess::stdout_text() const {
    return read_file(output_dir_ / "stdout");
}
std::string ProgramProcess::stderr_text() const {
    return read_file(output_dir_ / "stderr");
}

}  // namespace e2e
