#include "tests/support/helper_process.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "tests/support/quiet_child.h"

namespace x11_test {

std::filesystem::path find_on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

bool installed(const std::string& program) {
    return !find_on_path(program).empty();
}

HelperProcess::HelperProcess(const std::vector<std::string>& argv,
                             const std::map<std::string, std::string>& env,
                             const std::vector<std::string>& unset_env,
                             std::optional<std::pair<uid_t, gid_t>> user) {
    if (argv.empty() || !installed(argv[0])) return;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        become_quiet_child_of(parent);
        for (const auto& name : unset_env)
            unsetenv(name.c_str());
        for (const auto& [name, value] : env)
            setenv(name.c_str(), value.c_str(), 1);
        if (user &&
            (setgroups(0, nullptr) != 0 || setgid(user->second) != 0 || setuid(user->first) != 0))
            _exit(126);
        std::vector<char*> args;
        for (const auto& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    pid_ = pid;
}

HelperProcess::~HelperProcess() {
    if (pid_ <= 0 || reaped_) return;
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (waitpid(pid_, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool HelperProcess::running() {
    if (pid_ <= 0 || reaped_) return false;
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) reaped_ = true;
    return !reaped_;
}

}  // namespace x11_test
