#include "tests/support/wine_session.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/child_environment.h"
#include "tests/support/eventually.h"
#include "tests/support/helper_process.h"
#include "tests/support/quiet_child.h"

namespace wine_test {
namespace {

using Clock = std::chrono::steady_clock;

using x11_test::find_on_path;

// Starts `argv` quietly with the test's environment changed by `set` and `unset`; the child
// gets `death_signal` if the test dies. The pid, or -1.
pid_t start_quiet(const std::vector<std::string>& argv,
                  const std::map<std::string, std::string>& set,
                  const std::vector<std::string>& unset, int death_signal) {
    const std::filesystem::path program = find_on_path(argv.at(0));
    if (program.empty()) return -1;
    // Built before fork: allocating after it is unsafe in a threaded test.
    std::vector<std::string> env_text =
        test_support::child_environment({set.begin(), set.end()}, unset);
    std::vector<char*> env = test_support::env_pointers(env_text);
    std::vector<std::string> argument_text = argv;
    std::vector<char*> arguments = test_support::env_pointers(argument_text);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        x11_test::become_quiet_child_of(parent);
        prctl(PR_SET_PDEATHSIG, death_signal);
        execve(program.c_str(), arguments.data(), env.data());
        _exit(127);
    }
    return pid;
}

// Waits for `pid` to end; its wait status, or nullopt if it is still running at `deadline`.
std::optional<int> wait_until(pid_t pid, Clock::time_point deadline) {
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return status;
        if (done < 0 && errno != EINTR) return 0;  // not ours to wait for any more
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Signals `pid`, and kills it outright if it has not ended within `grace`.
void end_process(pid_t pid, int signal, std::chrono::milliseconds grace) {
    kill(pid, signal);
    if (!wait_until(pid, Clock::now() + grace)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

}  // namespace

std::map<std::string, std::string> wine_environment(const std::filesystem::path& prefix) {
    // Without winemenubuilder, the installer's Start-menu shortcut stays in the prefix instead
    // of landing in the desktop menu of whoever runs the tests.
    return {{"WINEPREFIX", prefix.string()},
            {"WINEDEBUG", "-all"},
            {"WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d"}};
}

bool is_prefix(const std::filesystem::path& folder) {
    std::error_code ignored;
    // wineboot writes the registry last, when its wineserver ends.
    return std::filesystem::is_directory(folder / "drive_c" / "windows" / "system32", ignored) &&
           std::filesystem::file_size(folder / "system.reg", ignored) > 0 &&
           std::filesystem::file_size(folder / "user.reg", ignored) > 0;
}

std::string make_prefix(const std::filesystem::path& folder, std::chrono::milliseconds timeout) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return "cannot make " + folder.string() + ": " + error.message();
    if (find_on_path("wine").empty()) return "wine is not installed";
    const auto deadline = Clock::now() + timeout;
    {
        WineServer server(folder);
        if (!server.running()) return "wineserver did not start for " + folder.string();
        const pid_t boot = start_quiet({"wine", "wineboot", "-i"}, wine_environment(folder),
                                       {"DISPLAY", "WAYLAND_DISPLAY"}, SIGKILL);
        if (boot < 0) return "cannot start wineboot";
        if (!wait_until(boot, deadline)) {
            end_process(boot, SIGKILL, std::chrono::milliseconds(0));
            return "wineboot took longer than " + std::to_string(timeout.count()) + " ms";
        }
    }  // the server writes the registry as it ends
    if (!is_prefix(folder)) return "wineboot left no prefix in " + folder.string();
    return {};
}

WinePrefix::WinePrefix(const std::filesystem::path& record) {
    std::ifstream in(record);
    std::string recorded;
    if (in && std::getline(in, recorded) && is_prefix(recorded)) {
        path_ = recorded;
        return;
    }
    own_ = std::make_unique<test_support::TempDir>("unicorn-wine-prefix");
    if (own_->path().empty()) {
        error_ = "cannot make a temporary folder for a Wine prefix";
        return;
    }
    path_ = own_->path();
    error_ = make_prefix(path_);
}

WineServer::WineServer(const std::filesystem::path& prefix) {
    // A Wine process caught starting up as the last server ended can start a server of its own,
    // which holds the prefix until it has been idle 3 s; ours then ends at once, and is started
    // again until that one has gone.
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    do {
        pid_ = start_quiet({"wineserver", "-f", "-p"}, wine_environment(prefix), {}, SIGINT);
        reaped_ = false;
        if (pid_ < 0) return;
        if (listening()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (Clock::now() < deadline);
}

bool WineServer::listening() {
    // Ready once it listens on its socket: a client that came earlier would start a wineserver
    // of its own, and ours would end on finding it.
    const std::filesystem::path fds = "/proc/" + std::to_string(pid_) + "/fd";
    bool ready = false;
    test_support::eventually(
        [&] {
            if (!running()) return true;
            // Descriptors come and go while we look: every step takes an error code, none throws.
            std::error_code error;
            std::filesystem::directory_iterator entry(fds, error);
            for (; !error && entry != std::filesystem::directory_iterator();
                 entry.increment(error)) {
                std::error_code unreadable;
                const auto target = std::filesystem::read_symlink(entry->path(), unreadable);
                if (!unreadable && target.string().rfind("socket:", 0) == 0) ready = true;
            }
            return ready;
        },
        std::chrono::seconds(10));
    return ready && running();
}

WineServer::~WineServer() {
    if (pid_ <= 0 || reaped_) return;
    end_process(pid_, SIGINT, std::chrono::seconds(10));
}

bool WineServer::running() {
    if (pid_ <= 0 || reaped_) return false;
    if (wait_until(pid_, Clock::now())) reaped_ = true;
    return !reaped_;
}

WineSession::WineSession(const std::filesystem::path& prefix, SessionOptions options)
    : prefix_(prefix), options_(options), wine_(find_on_path("wine")) {
    if (wine_.empty()) {
        error_ = "wine is not installed";
        return;
    }
    if (!is_prefix(prefix_)) {
        error_ = prefix_.string() + " holds no Wine prefix";
        return;
    }
    if (options_.display) {
        x11_test::ServerOptions server;
        server.extra_arguments = {"-noreset"};
        if (!options_.auto_repeat) server.extra_arguments.push_back("-r");
        x_ = std::make_unique<x11_test::X11Session>(server);
        if (!x_->ok()) {
            error_ = x_->error();
            return;
        }
        if (options_.window_manager) {
            // openbox keeps a log and its sessions in its cache folder: one of its own, not
            // the tester's.
            window_manager_cache_ = std::make_unique<test_support::TempDir>("unicorn_openbox");
            if (window_manager_cache_->path().empty()) {
                error_ = "no folder for openbox's cache";
                return;
            }
            window_manager_ = std::make_unique<x11_test::HelperProcess>(
                std::vector<std::string>{"openbox", "--sm-disable"},
                std::map<std::string, std::string>{
                    {"DISPLAY", x_->display_name()},
                    {"XDG_CACHE_HOME", window_manager_cache_->path().string()}});
            if (!window_manager_->started()) {
                error_ = "openbox is not installed";
                return;
            }
            if (!test_support::eventually([&] { return x_->window_manager_running(); },
                                          std::chrono::seconds(10))) {
                error_ = "openbox did not start";
                return;
            }
        }
    }
    server_ = std::make_unique<WineServer>(prefix_);
    if (!server_->running()) {
        error_ = "wineserver did not start";
        return;
    }
    // Every session says its DPI, 96 unless asked: a value another session set in the shared
    // prefix can outlive that session's own removal of it (a removal the server had not yet
    // saved when it was stopped).
    error_ = set_dpi(std::to_string(options_.dpi != 0 ? options_.dpi : 96));
    if (!error_.empty()) return;
    // The first Wine process of a server starts Wine's own services (services.exe,
    // winedevice.exe, ...), and they inherit its standard streams. Were that the program, a
    // service's message (winedevice.exe crashing in Wine's ntoskrnl, seen under load) would
    // read as the program's own output. A quiet wineboot starts them first instead.
    const pid_t boot =
        start_quiet({"wine", "wineboot"}, environment(), unset_environment(), SIGKILL);
    if (boot < 0) {
        error_ = "cannot start wineboot";
        return;
    }
    if (!wait_until(boot, Clock::now() + std::chrono::seconds(60))) {
        end_process(boot, SIGKILL, std::chrono::milliseconds(0));
        error_ = "wineboot did not end within 60 s";
    }
}

WineSession::~WineSession() {
    if (options_.dpi != 0 && server_ && server_->running()) set_dpi("");
    // Wine's processes first: they are the X server's clients, like the window manager.
    server_.reset();
    window_manager_.reset();
    x_.reset();
}

std::string WineSession::set_dpi(const std::string& dpi) {
    // Where Wine reads the system DPI; without the value it takes 96.
    std::vector<std::string> command{"wine", "reg"};
    if (dpi.empty()) {
        command.insert(
            command.end(),
            {"delete", R"(HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts)",
             "/v", "LogPixels", "/f"});
    } else {
        command.insert(
            command.end(),
            {"add", R"(HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts)",
             "/v", "LogPixels", "/t", "REG_DWORD", "/d", dpi, "/f"});
    }
    const pid_t reg = start_quiet(command, environment(), unset_environment(), SIGKILL);
    if (reg < 0) return "cannot start wine reg";
    const auto status = wait_until(reg, Clock::now() + std::chrono::seconds(60));
    if (!status) {
        end_process(reg, SIGKILL, std::chrono::milliseconds(0));
        return "wine reg did not end within 60 s";
    }
    if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
        return "wine reg could not set LogPixels to " + (dpi.empty() ? "none" : dpi);
    return {};
}

std::vector<std::string> WineSession::arguments(
    const std::filesystem::path& windows_executable) const {
    return {windows_executable.string()};
}

std::map<std::string, std::string> WineSession::environment() const {
    auto env = wine_environment(prefix_);
    if (x_) env["DISPLAY"] = x_->display_name();
    return env;
}

std::vector<std::string> WineSession::unset_environment() const {
    std::vector<std::string> unset{"WAYLAND_DISPLAY"};
    if (!x_) unset.push_back("DISPLAY");
    return unset;
}

bool WineSession::activate(x11_test::WindowId window, std::chrono::milliseconds timeout) {
    if (!x_) return false;
    const bool asked = window_manager_ ? x_->request_activate(window) : x_->send_take_focus(window);
    if (!asked) return false;
    return test_support::eventually([&] { return x_->focused_window() == window; }, timeout);
}

}  // namespace wine_test
