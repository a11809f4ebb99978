#pragma once

// A private weston for a test: nested in an X server of the test's (x11 backend: it has a
// seat, and takes XTEST input through its X window) or headless (no seat at all). Its
// XDG_RUNTIME_DIR is a fresh 0700 folder; its configuration gives a black background, no
// panel and no idle blanking or locking, so what a client draws is all there is to see.
// Ended by its pid, and the folder removed, when the session is destroyed.

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "tests/support/helper_process.h"
#include "tests/support/x11_session.h"

namespace x11_test {

class WestonSession {
  public:
    enum class Backend { nested_x11, headless };

    // `x_display` (":N") for the nested backend. Waits (up to `ready_timeout`) for the socket.
    // `scale`: its output's (weston's --scale).
    WestonSession(Backend backend, const std::string& x_display,
                  std::chrono::milliseconds ready_timeout = std::chrono::seconds(15),
                  int scale = 1);
    ~WestonSession();
    WestonSession(const WestonSession&) = delete;
    WestonSession& operator=(const WestonSession&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // What a client needs in its environment to reach this compositor (and nothing else:
    // DISPLAY is for the caller to remove).
    std::map<std::string, std::string> client_env() const;
    const std::filesystem::path& runtime_dir() const { return runtime_dir_; }

    // Ends the compositor under its clients.
    void end() { process_.reset(); }

    // The title of the nested backend's X window.
    static constexpr const char* output_title = "Weston Compositor - screen0";

    // An X server for the nested backend: a screen with room for its output window.
    static ServerOptions nested_server() {
        ServerOptions options;
        options.screen = "1280x800x24";
        return options;
    }

  private:
    std::filesystem::path runtime_dir_;
    std::unique_ptr<HelperProcess> process_;
    std::string error_;
};

}  // namespace x11_test
