/*
 * Starts a private weston whose runtime folder, configuration and cache are a fresh temporary
 * folder, then polls until its socket appears, the process ends, or the timeout passes. The first
 * failure is kept in error_, and ok() reads it. The destructor ends the process before removing
 * the folder that holds its socket. client_env() gives a client the socket name and that folder,
 * which together locate the compositor.
 */
#include "tests/support/weston_session.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>
#include <vector>

namespace x11_test {
namespace {

// A fixed name is enough because each session's runtime folder is new, so two sessions never share
// a socket path.
constexpr const char* socket_name = "weston-test";

}  // namespace

WestonSession::WestonSession(Backend backend, const std::string& x_display,
                             std::chrono::milliseconds ready_timeout, int scale) {
    if (!installed("weston")) {
        error_ = "weston is not installed";
        return;
    }
    // mkdtemp replaces the XXXXXX in place, which is why the pattern is a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "weston-xdg-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        error_ = "no temporary folder";
        return;
    }
    runtime_dir_ = pattern;
    chmod(runtime_dir_.c_str(), 0700);  // libwayland refuses a runtime folder others can read
    const std::filesystem::path config = runtime_dir_ / "weston.ini";
    std::ofstream(config) << "[core]\nidle-time=0\n"
                          << "[shell]\nbackground-color=0xff000000\npanel-position=none\n"
                          << "locking=false\n";
    std::vector<std::string> argv{"weston", std::string("--socket=") + socket_name,
                                  "--config=" + config.string()};
    // Mesa keeps its shader cache in the cache folder: the session's own, not the tester's.
    std::map<std::string, std::string> env{{"XDG_RUNTIME_DIR", runtime_dir_.string()},
                                           {"XDG_CACHE_HOME", runtime_dir_.string()}};
    // Only the nested backend needs DISPLAY, to open its output window on the test's X server; the
    // headless one renders with pixman in software.
    if (backend == Backend::nested_x11) {
        argv.push_back("--backend=x11-backend.so");
        env["DISPLAY"] = x_display;
    } else {
        argv.push_back("--backend=headless-backend.so");
        argv.push_back("--use-pixman");
    }
    // The flag is added only when the scale differs from the default: a scale of 2 adds
    // "--scale=2".
    if (scale != 1) argv.push_back("--scale=" + std::to_string(scale));
    process_ = std::make_unique<HelperProcess>(
        argv, env, std::vector<std::string>{"WAYLAND_DISPLAY", "WAYLAND_SOCKET"});
    const auto deadline = std::chrono::steady_clock::now() + ready_timeout;
    const std::filesystem::path socket = runtime_dir_ / socket_name;
    // The socket's existence is the readiness signal, checked every 10 ms. The process is checked
    // before the deadline so that an early exit is reported as such rather than as a timeout.
    for (;;) {
        struct stat info {};
        if (stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) return;
        if (!process_->running()) {
            error_ = "weston ended before it made its socket";
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            error_ = "weston made no socket in time";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

WestonSession::~WestonSession() {
    // Weston ends first, so that it is not still running when its socket folder is removed.
    process_.reset();
    std::error_code ignored;
    if (!runtime_dir_.empty()) std::filesystem::remove_all(runtime_dir_, ignored);
}

std::map<std::string, std::string> WestonSession::client_env() const {
    // A client resolves a bare WAYLAND_DISPLAY name inside XDG_RUNTIME_DIR, so both are needed.
    return {{"WAYLAND_DISPLAY", socket_name}, {"XDG_RUNTIME_DIR", runtime_dir_.string()}};
}

}  // namespace x11_test
