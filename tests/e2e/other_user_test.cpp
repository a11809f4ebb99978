// The program run by a regular user, as root's tests can arrange it: a user with no account and
// no other process, running a copy of the program that it can read, from a folder of its own.
// Such a run writes no file anywhere that user could write, and a user who may start no
// further thread still gets a run that Escape ends.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/program_process.h"
#include "tests/e2e/silent_exit.h"
#include "tests/support/other_user.h"
#include "tests/support/shared_folder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path assets_dir = UNICORN_ASSETS_DIR;
const fs::path executable = UNICORN_EXECUTABLE;

using test_support::SharedFolder;

// Everything in the places a user can write without owning them, taken at their top level:
// whatever the user makes deeper lies under an entry of its own made there.
const std::vector<fs::path> shared_writable = {"/tmp", "/var/tmp", "/dev/shm", "/tmp/.X11-unix",
                                               "/tmp/.ICE-unix"};

std::set<fs::path> owned_by(uid_t uid) {
    std::set<fs::path> found;
    for (const fs::path& place : shared_writable) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(place, error)) {
            struct stat info {};
            if (lstat(entry.path().c_str(), &info) == 0 && info.st_uid == uid)
                found.insert(entry.path());
        }
    }
    return found;
}

// Every file and folder under `root`, but the ones named in `expected`.
std::vector<std::string> contents_besides(const fs::path& root,
                                          const std::set<std::string>& expected) {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
        const std::string name = fs::relative(entry.path(), root).string();
        if (expected.count(name) == 0) found.push_back(name);
    }
    return found;
}

std::string listed(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names)
        text += "\n  " + name;
    return text;
}

// The ways the program meets its user: a window on an X display, or the terminal alone.
struct RunCase {
    const char* name;
    bool x_display;
};

class RegularUser : public ::testing::TestWithParam<RunCase> {
  protected:
    void SetUp() override {
        user = test_support::unused_user();
        if (!user) GTEST_SKIP() << "needs root, to run the program as another user";
        ASSERT_FALSE(program_copy.path().empty());
        ASSERT_FALSE(work.path().empty());
        ASSERT_FALSE(home.path().empty());
        // A copy the user can run, beside nothing else of the build's.
        copied = program_copy.path() / "unicorn";
        fs::copy_file(executable, copied);
        chmod(copied.c_str(), 0755);
        for (const char* name : {"background.bmp", "unicorn1.bmp", "unicorn2.bmp"})
            fs::copy_file(assets_dir / name, work.path() / name);
        // The working folder and the home are the user's own, so that a write there would work.
        for (const fs::path& own : {work.path(), home.path()}) {
            ASSERT_EQ(chown(own.c_str(), user->uid, user->gid), 0);
            chmod(own.c_str(), 0700);
        }
        if (GetParam().x_display) {
            x = std::make_unique<x11_test::X11Session>();
            ASSERT_TRUE(x->ok()) << x->error();
        }
    }

    e2e::ProgramOptions options(std::optional<rlim_t> process_limit,
                                std::optional<std::string> stdin_bytes) const {
        std::map<std::string, std::string> set = {{"HOME", home.path().string()},
                                                  {"LANG", "C.UTF-8"}};
        // The leak checker stops the world from a thread of its own: a run allowed no thread
        // would end in its complaint instead of the program's own end.
        if (process_limit) set["ASAN_OPTIONS"] = "detect_leaks=0";
        std::vector<std::string> unset = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR",
                                          "XDG_CACHE_HOME",  "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                          "XAUTHORITY",      "LC_ALL",          "TMPDIR"};
        if (x)
            set["DISPLAY"] = x->display_name();
        else
            unset.push_back("DISPLAY");
        return {copied,
                work.path(),
                set,
                unset,
                std::move(stdin_bytes),
                e2e::OtherUser{user->uid, user->gid, process_limit}};
    }

    std::optional<test_support::UnusedUser> user;
    SharedFolder program_copy{"unicorn-copy"};
    SharedFolder work{"unicorn-user-wd"};
    SharedFolder home{"unicorn-user-home"};
    fs::path copied;
    std::unique_ptr<x11_test::X11Session> x;
};

TEST_P(RegularUser, WritesNoFileAnywhereItCouldWrite) {
    const std::set<fs::path> before = owned_by(user->uid);
    std::optional<std::string> typed;
    if (!x) typed = "\x1b";  // without a window the keys come from standard input
    e2e::ProgramProcess program(options(std::nullopt, typed));
    ASSERT_TRUE(program.started());
    if (x) {
        const auto window = x->find_window("unicorn", 10s);
        ASSERT_TRUE(window) << "no window titled \"unicorn\"";
        std::this_thread::sleep_for(500ms);  // a few dozen frames, and whatever follows the first
        ASSERT_TRUE(x->focus_window(*window));
        ASSERT_TRUE(x->tap_key("Escape", 30ms));
    }
    EXPECT_TRUE(e2e::ended_silently_with(program, 0, 10s));

    EXPECT_EQ(contents_besides(home.path(), {}), std::vector<std::string>{})
        << "left in the user's home:" << listed(contents_besides(home.path(), {}));
    const std::set<std::string> art = {"background.bmp", "unicorn1.bmp", "unicorn2.bmp"};
    EXPECT_EQ(contents_besides(work.path(), art), std::vector<std::string>{})
        << "left in the working folder:" << listed(contents_besides(work.path(), art));
    std::vector<std::string> made;
    for (const fs::path& path : owned_by(user->uid))
        if (before.count(path) == 0) made.push_back(path.string());
    EXPECT_EQ(made, std::vector<std::string>{})
        << "made where every user may write:" << listed(made);
}

// With RLIMIT_NPROC at 1 the user's one process is the program itself: not one thread more.
TEST_P(RegularUser, WithNoThreadToBeHadRunsOnAndEscapeFromTheTerminalEndsIt) {
    // With a window, Escape typed at the terminal would not end the run: it ends only if the
    // run went on without one, as it must.
    e2e::ProgramProcess program(options(1, "\x1b"));
    ASSERT_TRUE(program.started());
    EXPECT_TRUE(e2e::ended_silently_with(program, 0, 10s));
}

INSTANTIATE_TEST_SUITE_P(, RegularUser,
                         ::testing::Values(RunCase{"OnAnXDisplay", true},
                                           RunCase{"InTheTerminal", false}),
                         [](const ::testing::TestParamInfo<RunCase>& run) {
                             return std::string(run.param.name);
                         });

}  // namespace
