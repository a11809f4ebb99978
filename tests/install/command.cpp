/*
 * Runs a program from an argument list through posix_spawnp, with no shell, and returns its exit
 * code and captured output. The child reads /dev/null and writes both output streams to one
 * temporary file, which is read back and deleted after the child ends.
 */
#include "tests/install/command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace install_test {

CommandResult run_command(const std::vector<std::string>& argv,
                          const std::filesystem::path& directory) {
    CommandResult result;
    if (argv.empty()) return result;
    std::string log = (std::filesystem::temp_directory_path() / "unicorn-cmd-XXXXXX").string();
    // mkstemp rewrites the XXXXXX inside log, so log names the real file from here on; if it
    // fails, nothing runs and exit_code stays -1.
    const int log_fd = mkstemp(log.data());
    if (log_fd < 0) return result;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, log_fd, 1);
    posix_spawn_file_actions_adddup2(&actions, log_fd, 2);
    // After the two dup2 actions the child only needs descriptors 1 and 2, so its copy of the log
    // descriptor is closed.
    posix_spawn_file_actions_addclose(&actions, log_fd);
    if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());

    // posix_spawnp takes non-const char* arguments, so a copy supplies them, and the list ends
    // with the null that exec requires.
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    for (auto& arg : args)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);

    pid_t pid = -1;
    const int spawned =
        posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(log_fd);
    if (spawned == 0) {
        int status = 0;
        // A wait cut short by a signal is retried; a child killed by a signal leaves exit_code at
        // -1.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    }
    std::ifstream file(log);
    std::ostringstream text;
    text << file.rdbuf();
    result.output = text.str();
    std::filesystem::remove(log);
    if (spawned != 0) result.output = "cannot start " + argv[0];
    return result;
}

bool have_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return false;
    std::stringstream dirs(path);
    // Empty PATH entries are skipped, so "/usr/bin::/bin" checks only /usr/bin/name and /bin/name.
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (!dir.empty() && access((std::filesystem::path(dir) / name).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

std::string describe(const std::vector<std::string>& argv) {
    std::string text;
    for (const auto& arg : argv)
        text += (text.empty() ? "" : " ") + arg;
    return text;
}

}  // namespace install_test
