#pragma once

// A private sway for a test, headless (no screen, no input device: keys are typed with wtype,
// frames grabbed with grim) or nested in an X server, run as a regular user: sway will not run
// as root. The user is one
// nobody on this machine has (see other_user.h), its runtime folder a fresh 0700 one of its own
// under /tmp. Its one output is 640 x 480 at the scale asked for, and its windows float with
// the title bar sway draws. Ended by its pid, and its folder removed, when destroyed.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/helper_process.h"
#include "tests/support/x11_session.h"

namespace x11_test {

// A floating window on a grab of sway's output: what differs from the output's plain background
// (the colour of its top-left corner). Sway draws a border around it and its title bar on top;
// the window's own picture, `picture_width` x `picture_height` output pixels, sits inside the
// border at the bottom.
struct FloatingWindow {
    int left = 0, top = 0, width = 0, height = 0;  // with border and title bar
    int border = 0;
    int picture_x = 0, picture_y = 0;
    int title_bar_height = 0;  // between the top border and the picture
};
std::optional<FloatingWindow> find_floating_window(const WindowPixels& grab, int picture_width,
                                                   int picture_height);

// How sway runs, besides the usual headless way.
struct SwayOptions {
    int scale = 1;  // the output's scale factor (1 or 2)
    // An X display (":N") to run nested in instead, as one window of that server: its keyboard
    // is then a keyboard of sway's own, as a real one is (keys come from XTEST there, through
    // the X window under the pointer), set up by the config's `input type:keyboard` lines.
    // Its output is X11-1.
    std::string nested_in_x;
    std::vector<std::string> config;  // more lines of sway's config
};

class SwaySession {
  public:
    // `scale`: the output's scale factor (1 or 2).
    SwaySession(uid_t uid, gid_t gid, int scale = 1,
                std::chrono::milliseconds ready_timeout = std::chrono::seconds(15));
    SwaySession(uid_t uid, gid_t gid, const SwayOptions& options,
                std::chrono::milliseconds ready_timeout = std::chrono::seconds(15));
    ~SwaySession();
    SwaySession(const SwaySession&) = delete;
    SwaySession& operator=(const SwaySession&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // What a client needs in its environment to reach this compositor.
    std::map<std::string, std::string> client_env() const;
    std::pair<uid_t, gid_t> user() const { return {uid_, gid_}; }

    // Runs a helper (wtype, grim) as the session's user against it, and waits for its end;
    // its exit status, or -1 if it did not end within `timeout` (it is then killed).
    int run(const std::vector<std::string>& argv,
            std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    // Starts a helper the same way without waiting (a key held for a while).
    std::unique_ptr<HelperProcess> start(const std::vector<std::string>& argv) const;

    // A command to sway over its IPC socket (swaymsg), such as "fullscreen enable" or "kill" for
    // the focused window; swaymsg's exit status.
    int command(const std::string& text) const;

    // The whole output as grim grabs it (screencopy), in the output's own pixels.
    std::optional<WindowPixels> grab() const;

    // The compositor's process, to stop and continue it (-1 when it never started).
    pid_t pid() const { return process_ ? process_->pid() : -1; }

    // Ends the compositor under its clients.
    void end() { process_.reset(); }

    static constexpr int output_width = 640;
    static constexpr int output_height = 480;

  private:
    uid_t uid_;
    gid_t gid_;
    std::filesystem::path runtime_dir_;
    std::string socket_name_;
    std::unique_ptr<HelperProcess> process_;
    std::string error_;
};

}  // namespace x11_test
