// The Windows installer as a Windows user runs it, under Wine: silently (/S) into a prefix of its
// own, then the program started the way the Start menu starts it, its shortcut's target in its
// shortcut's working folder, which must hold the art: whole frames of the shipped bitmaps prove
// it. (Started through Wine's shell instead, `start` does not wait for the program, whose exit
// status would be lost, and the console window it opens covers the program's window.)

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/frame_matcher.h"
#include "tests/e2e/program_process.h"
#include "tests/e2e/silent_exit.h"
#include "tests/e2e/windows/shell_link.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wine_session.h"

namespace {

using namespace std::chrono_literals;

const std::filesystem::path assets_dir = UNICORN_ASSETS_DIR;
const std::filesystem::path installer = UNICORN_WINDOWS_INSTALLER;

std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The files named `name` anywhere under `root` whose path passes through a "Start Menu" folder.
std::vector<std::filesystem::path> start_menu_entries(const std::filesystem::path& root,
                                                      const std::string& name) {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    std::filesystem::recursive_directory_iterator entry(root, error);
    for (; !error && entry != std::filesystem::recursive_directory_iterator();
         entry.increment(error)) {
        if (entry->path().filename() == name &&
            entry->path().string().find("/Start Menu/") != std::string::npos)
            found.push_back(entry->path());
    }
    return found;
}

e2e::ProgramOptions wine_command(const wine_test::WineSession& wine,
                                 const std::filesystem::path& working_folder,
                                 std::vector<std::string> arguments) {
    e2e::ProgramOptions options;
    options.executable = wine.wine_program();
    options.arguments = std::move(arguments);
    options.working_directory = working_folder;
    options.set_env = wine.environment();
    options.unset_env = wine.unset_environment();
    return options;
}

TEST(WineInstaller, SilentInstallPutsTheProgramItsArtAndAShortcutThatStartsItWithItsArt) {
    // A prefix of its own: the install must not reach the one the other tests share.
    test_support::TempDir prefix("unicorn-wine-install");
    ASSERT_FALSE(prefix.path().empty());
    ASSERT_EQ(wine_test::make_prefix(prefix.path()), "");
    wine_test::WineSession wine(prefix.path());
    ASSERT_TRUE(wine.ok()) << wine.error();
    test_support::TempDir elsewhere("unicorn-wine-elsewhere");  // no art here

    {
        e2e::ProgramProcess install(
            wine_command(wine, elsewhere.path(), {installer.string(), "/S"}));
        ASSERT_TRUE(install.started());
        const auto code = install.wait_for_exit(120s);
        ASSERT_TRUE(code) << "the installer did not end";
        ASSERT_EQ(*code, 0);
    }

    const std::filesystem::path installed = prefix.path() / "drive_c" / "Program Files" / "Unicorn";
    EXPECT_TRUE(std::filesystem::is_regular_file(installed / "unicorn.exe"));
    for (const char* name : {"background.bmp", "unicorn1.bmp", "unicorn2.bmp"}) {
        ASSERT_TRUE(std::filesystem::is_regular_file(installed / name)) << name;
        EXPECT_EQ(file_bytes(installed / name), file_bytes(assets_dir / name))
            << name << " differs from the shipped one";
    }
    const auto shortcuts = start_menu_entries(prefix.path() / "drive_c", "Unicorn.lnk");
    ASSERT_EQ(shortcuts.size(), 1u) << "no single Unicorn.lnk in a Start menu";

    // What the Start menu does with the shortcut: its target started in its working folder.
    const std::string link_bytes = file_bytes(shortcuts[0]);
    const auto link = e2e::read_shell_link(
        {reinterpret_cast<const std::uint8_t*>(link_bytes.data()), link_bytes.size()});
    ASSERT_TRUE(link) << shortcuts[0] << " is not a whole shell link";
    const std::filesystem::path target = e2e::in_prefix(prefix.path(), link->target);
    const std::filesystem::path working_folder =
        e2e::in_prefix(prefix.path(), link->working_folder);
    ASSERT_TRUE(std::filesystem::is_regular_file(target))
        << "the shortcut starts \"" << link->target << "\"";
    EXPECT_TRUE(std::filesystem::equivalent(target, installed / "unicorn.exe"))
        << "the shortcut starts \"" << link->target << "\"";
    ASSERT_TRUE(std::filesystem::is_directory(working_folder))
        << "the shortcut's working folder is \"" << link->working_folder << "\"";
    e2e::ProgramProcess program(wine_command(wine, working_folder, {target.string()}));
    ASSERT_TRUE(program.started());
    const auto window = wine.x().find_window("unicorn", 20s);
    ASSERT_TRUE(window) << "no window titled \"unicorn\"";
    ASSERT_TRUE(wine.activate(*window, 5s));
    const auto art = e2e::load_art(assets_dir);
    ASSERT_TRUE(art);
    const auto whole_frame = [&] {
        const auto grab = wine.x().grab(*window);
        return grab && e2e::identify_frame(*art, *grab).has_value();
    };
    ASSERT_TRUE(test_support::eventually(whole_frame, 10s))
        << "no whole frame of the shipped art: the shortcut's working folder lacks it";
    for (int i = 0; i < 10; ++i) {
        const auto grab = wine.x().grab(*window);
        ASSERT_TRUE(grab);
        EXPECT_TRUE(e2e::identify_frame(*art, *grab))
            << "not a whole frame; grab written to " << e2e::write_ppm(*grab, "wine-installed");
        std::this_thread::sleep_for(23ms);
    }
    ASSERT_TRUE(wine.x().tap_key("Escape", 40ms));
    EXPECT_TRUE(e2e::ended_silently_with(program, 0, 10s));
}

}  // namespace
