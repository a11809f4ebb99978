#pragma once

// Runs a tool (cmake, cpack, dpkg-deb, ...) as a child process with its arguments passed as
// they are, no shell between, and its output caught for the failure message.

#include <filesystem>
#include <string>
#include <vector>

namespace install_test {

struct CommandResult {
    int exit_code = -1;  // -1 when it could not start or ended by a signal
    std::string output;  // standard output and error, interleaved
};

// `argv[0]` is looked up in PATH. Runs in `directory` when one is given.
CommandResult run_command(const std::vector<std::string>& argv,
                          const std::filesystem::path& directory = {});

// Whether a program of that name is in PATH.
bool have_program(const std::string& name);

// The command line as one string, for messages.
std::string describe(const std::vector<std::string>& argv);

}  // namespace install_test
