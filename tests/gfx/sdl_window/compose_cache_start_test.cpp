// The compose cache as a user meets it: a probe opening its window as a regular user, in a UTF-8
// locale, leaves libX11's parsed compose table in that user's cache folder, for the next start.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/gfx/probe_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// libX11 keeps no cache for root: as root the probe runs as nobody.
std::optional<probe::User> regular_user() {
    if (geteuid() != 0) return std::nullopt;
    return probe::User{65534, 65534};
}

TEST(ComposeCacheAtStart, ARegularUsersFirstWindowLeavesTheParsedTableInTheirCache) {
    x11_test::X11Session x;
    ASSERT_TRUE(x.ok()) << x.error();
    const test_support::TempDir home("compose_start");
    ASSERT_FALSE(home.path().empty());
    const auto user = regular_user();
    if (user) {
        ASSERT_EQ(chown(home.path().c_str(), user->uid, user->gid), 0);
    }

    probe::Options options{
        probe::Input::dev_null,
        {{"DISPLAY", x.display_name()}, {"HOME", home.path().string()}, {"LANG", "C.UTF-8"}},
        {"LC_ALL", "LC_CTYPE", "XDG_CACHE_HOME", "XCOMPOSECACHE"},
        user};
    probe::ProbeProcess p(options);
    ASSERT_TRUE(p.wait_for("ready 1", 10s)) << p.lines_text() << p.output();

    const fs::path folder = home.path() / ".cache/X11/xcompose";
    ASSERT_TRUE(fs::is_directory(folder));
    std::uintmax_t cached = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        cached += entry.file_size();
    // The UTF-8 table is hundreds of kilobytes parsed; a stray empty file would not do.
    EXPECT_GT(cached, 100'000u);
    EXPECT_EQ(p.output(), "");
}

}  // namespace
