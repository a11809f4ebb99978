#include "tests/support/sway_session.h"

#include <grp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/support/child_environment.h"
#include "tests/support/quiet_child.h"

namespace x11_test {
namespace {

using Clock = std::chrono::steady_clock;

// The listening socket sway made in its runtime folder (wayland-0, wayland-1, ...).
std::string find_socket(const std::filesystem::path& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        struct stat info {};
        if (name.rfind("wayland-", 0) == 0 && stat(entry.path().c_str(), &info) == 0 &&
            S_ISSOCK(info.st_mode))
            return name;
    }
    return {};
}

// A binary PPM (P6, maxval 255) as 0xRRGGBB pixels; nullopt when it is not one.
std::optional<WindowPixels> read_ppm(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    if (!(file >> magic >> width >> height >> maxval) || magic != "P6" || maxval != 255 ||
        width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return std::nullopt;
    file.get();  // the one whitespace byte before the pixels
    WindowPixels pixels;
    pixels.width = width;
    pixels.height = height;
    const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<unsigned char> bytes(count * 3);
    if (!file.read(reinterpret_cast<char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size())))
        return std::nullopt;
    pixels.rgb.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        pixels.rgb[i] = static_cast<std::uint32_t>(bytes[3 * i]) << 16 |
                        static_cast<std::uint32_t>(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
    return pixels;
}

}  // namespace

std::optional<FloatingWindow> find_floating_window(const WindowPixels& grab, int picture_width,
                                                   int picture_height) {
    if (grab.width <= 0 || grab.height <= 0) return std::nullopt;
    const std::uint32_t background = grab.at(0, 0);
    int left = grab.width, right = -1, top = grab.height, bottom = -1;
    for (int y = 0; y < grab.height; ++y) {
        for (int x = 0; x < grab.width; ++x) {
            if (grab.at(x, y) == background) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return std::nullopt;
    FloatingWindow w;
    w.left = left;
    w.top = top;
    w.width = right - left + 1;
    w.height = bottom - top + 1;
    if (w.width < picture_width || (w.width - picture_width) % 2 != 0) return std::nullopt;
    w.border = (w.width - picture_width) / 2;
    w.picture_x = left + w.border;
    w.picture_y = bottom - w.border - picture_height + 1;
    w.title_bar_height = w.picture_y - w.border - top;
    if (w.title_bar_height < 0) return std::nullopt;
    return w;
}

SwaySession::SwaySession(uid_t uid, gid_t gid, int scale, std::chrono::milliseconds ready_timeout)
    : SwaySession(uid, gid, SwayOptions{scale, {}, {}}, ready_timeout) {}

SwaySession::SwaySession(uid_t uid, gid_t gid, const SwayOptions& options,
                         std::chrono::milliseconds ready_timeout)
    : uid_(uid), gid_(gid) {
    if (!installed("sway")) {
        error_ = "sway is not installed";
        return;
    }
    std::string pattern = "/tmp/sway-xdg-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        error_ = "no temporary folder";
        return;
    }
    runtime_dir_ = pattern;
    const std::filesystem::path config = runtime_dir_ / "config";
    // No swaybg: the output shows sway's plain grey. Floating windows (every window of a fixed
    // size) get sway's title bar and a border.
    const bool nested = !options.nested_in_x.empty();
    {
        std::ofstream file(config);
        file << "output " << (nested ? "X11-1" : "HEADLESS-1") << " resolution " << output_width
             << "x" << output_height << " position 0 0 scale " << options.scale << "\n"
             << "default_floating_border normal\n"
             << "focus_follows_mouse no\n";
        for (const std::string& line : options.config)
            file << line << "\n";
    }
    // libwayland refuses a runtime folder others can read; the user must own it.
    if (chown(runtime_dir_.c_str(), uid_, gid_) != 0 || chmod(runtime_dir_.c_str(), 0700) != 0 ||
        chown(config.c_str(), uid_, gid_) != 0) {
        error_ = "cannot give the runtime folder to the session's user";
        return;
    }
    std::map<std::string, std::string> env{{"XDG_RUNTIME_DIR", runtime_dir_.string()},
                                           {"HOME", runtime_dir_.string()},
                                           {"WLR_RENDERER", "pixman"}};
    std::vector<std::string> removed{"WAYLAND_DISPLAY", "WAYLAND_SOCKET", "SWAYSOCK"};
    if (nested) {
        env["WLR_BACKENDS"] = "x11";
        env["DISPLAY"] = options.nested_in_x;
    } else {
        env["WLR_BACKENDS"] = "headless";
        env["WLR_LIBINPUT_NO_DEVICES"] = "1";
        removed.push_back("DISPLAY");
    }
    process_ =
        std::make_unique<HelperProcess>(std::vector<std::string>{"sway", "-c", config.string()},
                                        env, removed, std::make_pair(uid_, gid_));
    const auto deadline = Clock::now() + ready_timeout;
    for (;;) {
        socket_name_ = find_socket(runtime_dir_);
        if (!socket_name_.empty()) return;
        if (!process_->running()) {
            error_ = "sway ended before it made its socket";
            return;
        }
        if (Clock::now() >= deadline) {
            error_ = "sway made no socket in time";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

SwaySession::~SwaySession() {
    process_.reset();
    std::error_code ignored;
    if (!runtime_dir_.empty()) std::filesystem::remove_all(runtime_dir_, ignored);
}

std::map<std::string, std::string> SwaySession::client_env() const {
    return {{"WAYLAND_DISPLAY", socket_name_}, {"XDG_RUNTIME_DIR", runtime_dir_.string()}};
}

std::unique_ptr<HelperProcess> SwaySession::start(const std::vector<std::string>& argv) const {
    return std::make_unique<HelperProcess>(argv, client_env(), std::vector<std::string>{"DISPLAY"},
                                           std::make_pair(uid_, gid_));
}

int SwaySession::run(const std::vector<std::string>& argv,
                     std::chrono::milliseconds timeout) const {
    if (argv.empty() || !installed(argv[0])) return -1;
    const auto env = client_env();
    std::vector<std::string> environment = test_support::child_environment(
        {env.begin(), env.end()}, std::vector<std::string>{"DISPLAY"});
    std::vector<char*> envp = test_support::env_pointers(environment);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& arg : args)
        argp.push_back(arg.data());
    argp.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        become_quiet_child_of(parent);
        if (setgroups(0, nullptr) != 0 || setgid(gid_) != 0 || setuid(uid_) != 0) _exit(126);
        execvpe(argp[0], argp.data(), envp.data());
        _exit(127);
    }
    const auto deadline = Clock::now() + timeout;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int SwaySession::command(const std::string& text) const {
    // sway names its IPC socket sway-ipc.<uid>.<pid>.sock in the runtime folder.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(runtime_dir_, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("sway-ipc.", 0) == 0)
            return run({"swaymsg", "-s", entry.path().string(), text});
    }
    return -1;
}

std::optional<WindowPixels> SwaySession::grab() const {
    const std::filesystem::path file = runtime_dir_ / "grab.ppm";
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    if (run({"grim", "-t", "ppm", file.string()}) != 0) return std::nullopt;
    auto pixels = read_ppm(file);
    std::filesystem::remove(file, ignored);
    return pixels;
}

}  // namespace x11_test
