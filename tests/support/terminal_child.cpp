/*
 * Runs a program on a fresh pseudo-terminal made by forkpty and keeps the test's side of it, to
 * which type() writes and from which read_output() collects into output_. ended() reaps the child
 * once it has finished; the destructor kills and reaps it only when ended() has not already done
 * so.
 */
#include "tests/support/terminal_child.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/child_environment.h"

namespace test_support {

TerminalChild::TerminalChild(std::vector<std::string> argv, std::vector<std::string> environment,
                             const std::filesystem::path& working_folder) {
    // Everything the child uses is made before fork: a threaded test's child may only call what
    // is safe after it, which allocating is not.
    std::vector<char*> argp = env_pointers(argv);
    std::vector<char*> envp = env_pointers(environment);
    const std::string folder = working_folder.string();
    // On failure forkpty gives -1, so pid_ stays negative and started() reports false.
    pid_ = forkpty(&terminal_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
        // Distinct exit codes let a test tell, from the status ended() returns, whether entering
        // the folder (126) or exec (127) failed.
        if (chdir(folder.c_str()) != 0) _exit(126);
        execve(argp[0], argp.data(), envp.data());
        _exit(127);
    }
}

TerminalChild::~TerminalChild() {
    // Once status_ is set, the child has been reaped already, so it is not signalled or waited for
    // again.
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (terminal_ >= 0) close(terminal_);
}

bool TerminalChild::type(const std::string& bytes) {
    return write(terminal_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

void TerminalChild::read_output(std::chrono::milliseconds wait) {
    int timeout = static_cast<int>(wait.count());
    char buffer[4096];
    for (;;) {
        pollfd ready{terminal_, POLLIN, 0};
        // A timeout, or a wake without POLLIN (such as a hang-up once the child has closed the
        // terminal), ends the read.
        if (poll(&ready, 1, timeout) <= 0 || (ready.revents & POLLIN) == 0) return;
        const ssize_t got = read(terminal_, buffer, sizeof buffer);
        if (got <= 0) return;
        output_.append(buffer, static_cast<std::size_t>(got));
        // Only the first poll waits: with 500 ms, the first poll may wait 500 ms and later ones
        // only drain what has already arrived.
        timeout = 0;
    }
}

std::optional<int> TerminalChild::ended() {
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs, so status_ stays empty until a
    // later call catches the end.
    if (!status_ && pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
    return status_;
}

}  // namespace test_support
