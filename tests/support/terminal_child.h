#pragma once

// A program on a pseudo-terminal of its own, as a terminal emulator runs one: started in a
// folder with an environment built beforehand (see child_environment.h), fed bytes as typed
// keys, what it writes kept. Killed and reaped at the end unless it has ended by then.
//
//   test_support::TerminalChild shell({"/bin/bash", "-i"}, environment, folder);
//   shell.type("exit\n");

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

class TerminalChild {
  public:
    // argv[0] is the program's path; `environment` holds NAME=value strings.
    TerminalChild(std::vector<std::string> argv, std::vector<std::string> environment,
                  const std::filesystem::path& working_folder);
    ~TerminalChild();
    TerminalChild(const TerminalChild&) = delete;
    TerminalChild& operator=(const TerminalChild&) = delete;

    bool started() const { return pid_ > 0 && terminal_ >= 0; }
    pid_t pid() const { return pid_; }
    // The terminal's side that the test holds, for its modes and its foreground group.
    int terminal() const { return terminal_; }

    // Whether all of `bytes` went to the terminal.
    bool type(const std::string& bytes);

    // Reads what has reached the terminal, waiting up to `wait` for the first of it.
    void read_output(std::chrono::milliseconds wait = std::chrono::milliseconds(0));
    const std::string& output() const { return output_; }

    // Its wait status once it has ended.
    std::optional<int> ended();

  private:
    pid_t pid_ = -1;
    int terminal_ = -1;
    std::optional<int> status_;
    std::string output_;
};

}  // namespace test_support
