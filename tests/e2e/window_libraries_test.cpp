// The window systems' libraries as the real program loads them. Each session maps only its own:
// an X session no Wayland library, a Wayland session no X library, and libdecor only on a
// compositor that draws no title bar. Where a library cannot be found (hidden in a mount
// namespace of the run's own, the rest of the machine as it is) the program goes on to the next
// window system, and from there to the terminal, silently.

#include <dlfcn.h>
#include <link.h>
#include <sys/wait.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/backend.h"
#include "tests/e2e/art_directory.h"
#include "tests/e2e/program_process.h"
#include "tests/e2e/silent_exit.h"
#include "tests/support/child_environment.h"
#include "tests/support/eventually.h"
#include "tests/support/other_user.h"
#include "tests/support/process_tree.h"
#include "tests/support/shared_folder.h"
#include "tests/support/sway_session.h"
#include "tests/support/terminal_child.h"
#include "tests/support/weston_session.h"
#include "tests/support/x11_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::eventually;

const fs::path executable = UNICORN_EXECUTABLE;
const fs::path assets_dir = UNICORN_ASSETS_DIR;

constexpr auto patience = 10s;  // generous: CI machines are shared and ASan is slow

// The file names of what a process maps ("libX11.so.6.4.0"), from /proc/<pid>/maps.
// The files mapped by `pid` and the processes it started (its window's).
std::set<std::string> mapped_files(pid_t pid) {
    std::set<std::string> names;
    for (const pid_t process : test_support::process_tree(pid)) {
        std::ifstream maps("/proc/" + std::to_string(process) + "/maps");
        std::string line;
        while (std::getline(maps, line)) {
            const std::size_t path = line.find('/');
            if (path != std::string::npos) names.insert(fs::path(line.substr(path)).filename());
        }
    }
    return names;
}

// Whether any of them is the library whose names start with `stem` ("libX11.so").
bool maps_library(const std::set<std::string>& mapped, std::string_view stem) {
    for (const std::string& name : mapped)
        if (name.rfind(stem, 0) == 0) return true;
    return false;
}

std::string listed(const std::set<std::string>& mapped) {
    std::string text;
    for (const std::string& name : mapped)
        text += " " + name;
    return text;
}

// The libraries the program must have mapped, and those it must not have.
::testing::AssertionResult maps_only(pid_t pid, const std::vector<std::string_view>& wanted,
                                     const std::vector<std::string_view>& unwanted) {
    const std::set<std::string> mapped = mapped_files(pid);
    for (const std::string_view stem : wanted)
        if (!maps_library(mapped, stem))
            return ::testing::AssertionFailure()
                   << stem << " is not mapped; mapped:" << listed(mapped);
    for (const std::string_view stem : unwanted)
        if (maps_library(mapped, stem))
            return ::testing::AssertionFailure() << stem << " is mapped; mapped:" << listed(mapped);
    return ::testing::AssertionSuccess();
}

// Whether `terminal` is still in its canonical mode: the program's terminal backend takes it out
// of it, and that backend starts once the window system is settled (no window, or one without
// a keyboard).
bool canonical_mode(int terminal) {
    termios modes{};
    return tcgetattr(terminal, &modes) == 0 && (modes.c_lflag & ICANON) != 0;
}

// libdecor pointed at a folder without plugins: its title bar plugin draws with cairo, which
// links Xlib itself, and that is libdecor's choice, not the program's.
fs::path empty_plugin_folder(const fs::path& in) {
    const fs::path folder = in / "no-plugins";
    fs::create_directory(folder);
    return folder;
}

// ---- What each session maps ----

TEST(SessionLibraries, AnXSessionMapsXlibAndNoWaylandLibrary) {
    x11_test::X11Session x;
    ASSERT_TRUE(x.ok()) << x.error();
    e2e::ArtDirectory dir(assets_dir);
    e2e::ProgramProcess program(e2e::on_x_display(executable, dir.path(), x.display_name()));
    ASSERT_TRUE(program.started());
    const auto window = x.find_window("unicorn", patience);
    ASSERT_TRUE(window) << "no window";
    EXPECT_TRUE(maps_only(program.pid(), {"libX11.so", "libXext.so", "libXrandr.so"},
                          {"libwayland-client.so", "libxkbcommon.so", "libdecor-0.so"}));
    ASSERT_TRUE(x.focus_window(*window));
    ASSERT_TRUE(x.tap_key("Escape", 40ms));
    EXPECT_TRUE(e2e::ended_silently_with(program, 0, patience));
}

// Weston draws no title bars (no xdg-decoration): libdecor is loaded for one. Headless, it has
// no keyboard, so the keys come from the terminal once the window is up.
TEST(SessionLibraries, OnWestonLibwaylandXkbcommonAndLibdecorButNoXLibrary) {
    if (!x11_test::installed("weston")) GTEST_SKIP() << "weston is not installed";
    x11_test::WestonSession weston(x11_test::WestonSession::Backend::headless, "");
    ASSERT_TRUE(weston.ok()) << weston.error();
    e2e::ArtDirectory dir(assets_dir);
    test_support::EnvPairs set = {
        {"TERM", "xterm"}, {"LIBDECOR_PLUGIN_DIR", empty_plugin_folder(dir.path()).string()}};
    for (const auto& [name, value] : weston.client_env())
        set.emplace_back(name, value);
    test_support::TerminalChild program(
        {executable.string()}, test_support::child_environment(set, {"DISPLAY", "SDL_VIDEODRIVER"}),
        dir.path());
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(eventually([&] { return !canonical_mode(program.terminal()); }, patience))
        << "the window never came up; still running: " << !program.ended().has_value();
    // The terminal is the program's from its start (its keys count while the window is made):
    // the window is made once libdecor, which only the window loads, is there.
    const auto maps_weston_libraries = [&] {
        return maps_only(program.pid(),
                         {"libwayland-client.so", "libxkbcommon.so", "libdecor-0.so"},
                         {"libX11.so", "libxcb.so"});
    };
    eventually([&] { return static_cast<bool>(maps_weston_libraries()); }, patience);
    EXPECT_TRUE(maps_weston_libraries());
    ASSERT_TRUE(program.type("\x1b"));
    ASSERT_TRUE(eventually([&] { return program.ended().has_value(); }, patience))
        << "not ended by Escape";
    EXPECT_TRUE(WIFEXITED(*program.ended()) && WEXITSTATUS(*program.ended()) == 0);
    program.read_output();
    EXPECT_EQ(program.output(), "") << "printed on the terminal";
}

// Sway draws the title bar itself (xdg-decoration): libdecor is never loaded.
TEST(SessionLibraries, OnSwayLibwaylandAndXkbcommonOnlyNeitherLibdecorNorXLibrary) {
    if (!x11_test::installed("sway")) GTEST_SKIP() << "sway is not installed";
    const auto user = test_support::unused_user();
    if (!user) GTEST_SKIP() << "needs root, to run sway as a regular user";
    test_support::SharedFolder copies("unicorn-libraries");
    ASSERT_FALSE(copies.path().empty());
    const fs::path program_copy = copies.copy_runnable(executable);
    ASSERT_FALSE(program_copy.empty());
    x11_test::SwaySession sway(user->uid, user->gid);
    ASSERT_TRUE(sway.ok()) << sway.error();
    auto env = sway.client_env();
    env["HOME"] = copies.path().string();
    e2e::ProgramProcess program(
        e2e::ProgramOptions{program_copy,
                            copies.path(),
                            env,
                            {"DISPLAY", "XAUTHORITY", "SDL_VIDEODRIVER"},
                            {},
                            e2e::OtherUser{user->uid, user->gid, std::nullopt}});
    ASSERT_TRUE(program.started());
    // The window is up once sway shows it: every library it needed is loaded by then.
    ASSERT_TRUE(eventually(
        [&] {
            const auto grab = sway.grab();
            return grab && x11_test::find_floating_window(*grab, 240, 160).has_value();
        },
        patience))
        << "no window on sway's output";
    EXPECT_TRUE(maps_only(program.pid(), {"libwayland-client.so", "libxkbcommon.so"},
                          {"libdecor-0.so", "libX11.so", "libxcb.so"}));
    sway.end();
    EXPECT_TRUE(e2e::ended_silently_with(program, gfx::display_lost_exit_status, patience));
}

// ---- Where libraries cannot be found ----

// Where the dynamic loader finds a library by its soname on this machine, the links followed:
// the file to hide. Empty when it finds none (it is already missing).
fs::path library_file(const char* soname) {
    void* library = dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) return {};
    fs::path file;
    link_map* map = nullptr;
    if (dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr) {
        std::error_code error;
        file = fs::canonical(map->l_name, error);
    }
    dlclose(library);
    return file;
}

enum class Shows { terminal, x11_window };

struct MissingCase {
    const char* name;
    std::vector<const char*> hidden;  // sonames made unfindable
    bool wayland_session;             // a headless weston beside the X server
    Shows shows;
};

// Printed as its name, so that test listings (and CTest's test names) stay readable and stable.
void PrintTo(const MissingCase& c, std::ostream* os) {
    *os << c.name;
}

class MissingLibraries : public ::testing::TestWithParam<MissingCase> {};

// Started on a terminal of its own with DISPLAY naming a live X server (and WAYLAND_DISPLAY a
// live weston where the case has one), the program shows either its X11 window, or, with no
// window system left, takes its keys from the terminal; Escape ends it with 0 either way, and
// nothing is printed. The libraries hidden are never mapped.
TEST_P(MissingLibraries, GoesOnToTheNextWindowSystemAndToTheTerminalSilently) {
    const MissingCase& c = GetParam();
    if (c.wayland_session && !x11_test::installed("weston"))
        GTEST_SKIP() << "weston is not installed";
    std::vector<std::string> hiding;
    for (const char* soname : c.hidden) {
        const fs::path file = library_file(soname);
        if (!file.empty()) hiding.push_back(file.string());
    }
    hiding.push_back("--");
    {
        // The namespace is made before anything else runs: if it cannot be, there is no test.
        std::vector<std::string> arguments = hiding;
        arguments.push_back("/bin/true");
        e2e::ProgramProcess probe(e2e::ProgramOptions{
            RUN_WITH_FILES_HIDDEN, fs::temp_directory_path(), {}, {}, {}, {}, arguments});
        const auto code = probe.wait_for_exit(patience);
        if (code != 0)
            GTEST_SKIP() << "cannot hide files in a mount namespace here: " << probe.stderr_text();
    }

    x11_test::X11Session x;
    ASSERT_TRUE(x.ok()) << x.error();
    std::unique_ptr<x11_test::WestonSession> weston;
    e2e::ArtDirectory dir(assets_dir);
    test_support::EnvPairs set = {
        {"DISPLAY", x.display_name()},
        {"TERM", "xterm"},
        {"LIBDECOR_PLUGIN_DIR", empty_plugin_folder(dir.path()).string()}};
    std::vector<std::string> unset = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    if (c.wayland_session) {
        weston = std::make_unique<x11_test::WestonSession>(
            x11_test::WestonSession::Backend::headless, "");
        ASSERT_TRUE(weston->ok()) << weston->error();
        for (const auto& [name, value] : weston->client_env())
            set.emplace_back(name, value);
    }
    std::vector<std::string> argv = {RUN_WITH_FILES_HIDDEN};
    argv.insert(argv.end(), hiding.begin(), hiding.end());
    argv.push_back(executable.string());
    test_support::TerminalChild program(argv, test_support::child_environment(set, unset),
                                        dir.path());
    ASSERT_TRUE(program.started());

    std::vector<std::string_view> hidden_stems;  // "libX11.so" of "libX11.so.6"
    for (const std::string_view soname : c.hidden)
        hidden_stems.push_back(soname.substr(0, soname.find(".so") + 3));

    if (c.shows == Shows::terminal) {
        // A window's backend leaves the terminal as it is.
        ASSERT_TRUE(eventually([&] { return !canonical_mode(program.terminal()); }, patience))
            << "the program never took its keys from the terminal; still running: "
            << !program.ended().has_value();
        EXPECT_FALSE(x.find_window("unicorn", 0ms)) << "a window on the X server";
        EXPECT_TRUE(maps_only(program.pid(), {}, hidden_stems));
        ASSERT_TRUE(program.type("\x1b"));
    } else {
        const auto window = x.find_window("unicorn", patience);
        ASSERT_TRUE(window) << "no window on the X server; still running: "
                            << !program.ended().has_value();
        EXPECT_TRUE(maps_only(program.pid(), {"libX11.so"}, hidden_stems));
        ASSERT_TRUE(x.focus_window(*window));
        ASSERT_TRUE(x.tap_key("Escape", 40ms));
    }
    ASSERT_TRUE(eventually([&] { return program.ended().has_value(); }, patience))
        << "not ended by Escape";
    const int status = *program.ended();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    program.read_output();
    EXPECT_EQ(program.output(), "") << "printed on the terminal";
}

INSTANTIATE_TEST_SUITE_P(
    , MissingLibraries,
    ::testing::Values(
        MissingCase{
            "EveryWindowSystemLibrary",
            {"libX11.so.6", "libwayland-client.so.0", "libxkbcommon.so.0", "libdecor-0.so.0"},
            true,
            Shows::terminal},
        MissingCase{"XrandrAlone", {"libXrandr.so.2"}, false, Shows::terminal},
        MissingCase{"XkbcommonInAWaylandSession", {"libxkbcommon.so.0"}, true, Shows::x11_window},
        MissingCase{"NoneHidden", {}, false, Shows::x11_window}),
    [](const ::testing::TestParamInfo<MissingCase>& case_info) {
        return std::string(case_info.param.name);
    });

}  // namespace
