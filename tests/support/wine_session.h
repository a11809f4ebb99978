#pragma once

// Windows programs under Wine for a test: a prefix, a private Xvfb, and a wineserver of the
// test's own for that prefix, kept running so that each program started under it finds it ready.
//
//   wine_test::WinePrefix prefix(recorded_prefix_file);       // shared, or made on the spot
//   wine_test::WineSession wine(prefix.path());               // Xvfb, openbox, wineserver
//   if (!wine.ok()) FAIL() << wine.error();
//   ... start wine.wine_program() with wine.arguments(exe), wine.environment() ...
//   auto window = wine.x().find_window("unicorn", 10s);
//   wine.activate(*window, 2s);                               // as a window manager would
//
// Every Wine command here runs with WINEDEBUG=-all (Wine's own diagnostics, and the hint
// Debian's wrapper prints about a missing 32-bit Wine, stay out of the program's output) and
// with Mono and Gecko switched off, so that nothing offers to install them.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/helper_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_session.h"

namespace wine_test {

// The environment every Wine command for `prefix` takes, DISPLAY aside.
std::map<std::string, std::string> wine_environment(const std::filesystem::path& prefix);

// Whether `folder` holds a prefix wineboot has finished making.
bool is_prefix(const std::filesystem::path& folder);

// Makes a prefix in `folder` (existing and empty, or absent) with `wineboot -i`, without a
// display, under a wineserver of its own. "" on success, else what went wrong.
std::string make_prefix(const std::filesystem::path& folder,
                        std::chrono::milliseconds timeout = std::chrono::seconds(120));

// The prefix a test uses. Making one takes seconds, so a test run makes one for all its tests
// and records its folder in `record` (see wine_prefix_tool.cpp); a test started on its own,
// without that record, makes a prefix of its own in a temporary folder, removed at the end.
class WinePrefix {
  public:
    explicit WinePrefix(const std::filesystem::path& record);
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::unique_ptr<test_support::TempDir> own_;
    std::filesystem::path path_;
    std::string error_;
};

// `wineserver -f -p` for a prefix: in the foreground, so that it is this process's child and
// ended by its pid; persistent, so that it does not end (and take seconds to start again)
// between two programs. Ended with SIGINT, on which a wineserver ends every process of its
// prefix before itself; a plain SIGTERM would leave Wine's services running without it. The same
// signal reaches it if the test process dies.
class WineServer {
  public:
    explicit WineServer(const std::filesystem::path& prefix);
    ~WineServer();
    WineServer(const WineServer&) = delete;
    WineServer& operator=(const WineServer&) = delete;

    // Whether it started and is still running.
    bool running();
    pid_t pid() const { return pid_; }

  private:
    bool listening();  // waits until it listens on its socket, or has ended

    pid_t pid_ = -1;
    bool reaped_ = false;
};

struct SessionOptions {
    // Without a display, programs run as they would with no X server to show a window on.
    bool display = true;
    // Xvfb's key auto-repeat; off for tests that count key presses.
    bool auto_repeat = true;
    // Openbox on the display. Without a window manager Wine waits 2 s for one whenever it hides
    // or destroys a window (so each program's end takes 2 s), and takes the focus only when
    // handed it the way a window manager hands it.
    bool window_manager = true;
    // Wine's DPI (LogPixels) for the session's programs: 96 is 100 %, 192 is 200 %; 0 is 96.
    // Set in the prefix's registry at the session's start, and taken away again at its end,
    // since the prefix is shared.
    int dpi = 0;
};

class WineSession {
  public:
    explicit WineSession(const std::filesystem::path& prefix, SessionOptions options = {});
    ~WineSession();
    WineSession(const WineSession&) = delete;
    WineSession& operator=(const WineSession&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // The private X server (Xvfb -noreset: it must not reset when a Wine program, its last
    // client but the test, leaves). Only with a display.
    x11_test::X11Session& x() { return *x_; }

    // How to start a Windows program here: this program (Wine's loader, found on PATH) with
    // these arguments, in this environment.
    const std::filesystem::path& wine_program() const { return wine_; }
    std::vector<std::string> arguments(const std::filesystem::path& windows_executable) const;
    std::map<std::string, std::string> environment() const;
    std::vector<std::string> unset_environment() const;

    // Activates a Wine window and waits until it has the focus: through the window manager
    // (_NET_ACTIVE_WINDOW) when one runs, else as a window manager hands the focus over
    // (WM_TAKE_FOCUS), since Wine ignores a plain X focus change.
    bool activate(x11_test::WindowId window, std::chrono::milliseconds timeout);

  private:
    // Sets LogPixels in the prefix's registry to `dpi` ("" takes it away); "" on success.
    std::string set_dpi(const std::string& dpi);

    std::filesystem::path prefix_;
    SessionOptions options_;
    std::filesystem::path wine_;
    std::unique_ptr<x11_test::X11Session> x_;
    std::unique_ptr<test_support::TempDir> window_manager_cache_;  // outlives the manager
    std::unique_ptr<x11_test::HelperProcess> window_manager_;
    std::unique_ptr<WineServer> server_;
    std::string error_;
};

}  // namespace wine_test
