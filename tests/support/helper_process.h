#pragma once

// A server a test needs beside the X server (a window manager, a Wayland compositor), started
// with its output thrown away and ended by its pid when the test is done, or when the test
// process dies (parent-death signal).
//
//   x11_test::HelperProcess wm({"openbox", "--sm-disable"}, {{"DISPLAY", x.display_name()}});
//   if (!wm.started()) GTEST_SKIP() << "openbox is not installed";

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace x11_test {

// Where `program` is on PATH as an executable; empty when it is not.
std::filesystem::path find_on_path(const std::string& program);

// Whether `program` is an executable on PATH.
bool installed(const std::string& program);

class HelperProcess {
  public:
    // `env` is added to (or replaces entries of) the test's environment; `unset_env` removed.
    // Run as `user` (uid, gid) when given: only root can.
    HelperProcess(const std::vector<std::string>& argv,
                  const std::map<std::string, std::string>& env,
                  const std::vector<std::string>& unset_env = {},
                  std::optional<std::pair<uid_t, gid_t>> user = std::nullopt);
    ~HelperProcess();  // SIGTERM, then SIGKILL if it lingers
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    bool running();

  private:
    pid_t pid_ = -1;
    bool reaped_ = false;
};

}  // namespace x11_test
