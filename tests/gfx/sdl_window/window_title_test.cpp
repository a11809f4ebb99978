/*
 * Checks that window_title_from_path keeps a path's last component without its final extension,
 * and that the running test binary's own path gives its name.
 */
#include "gfx/sdl_window/window_title.h"

#include <gtest/gtest.h>

namespace {

struct TitleCase {
    const char* path;
    const char* title;
};

class WindowTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(WindowTitle, IsTheFileNameWithoutItsExtension) {
    EXPECT_EQ(gfx::window_title_from_path(GetParam().path), GetParam().title) << GetParam().path;
}

// Only the last dot of the last component counts: dots in folders or a leading dot are kept, and a
// trailing slash leaves no title.
INSTANTIATE_TEST_SUITE_P(
    Paths, WindowTitle,
    ::testing::Values(TitleCase{"./unicorn", "unicorn"},
                      TitleCase{"/usr/local/bin/unicorn", "unicorn"},
                      TitleCase{"unicorn", "unicorn"}, TitleCase{"my.demo.exe", "my.demo"},
                      TitleCase{"/opt/v1.2/game", "game"}, TitleCase{"/opt/game.exe", "game"},
                      TitleCase{".hidden", ".hidden"}, TitleCase{"/x/.hidden.bin", ".hidden"},
                      TitleCase{"trailing.", "trailing"}, TitleCase{"dir/", ""},
                      TitleCase{"", ""}));

TEST(WindowTitle, ComesFromTheRunningExecutable) {
    EXPECT_EQ(gfx::window_title_from_path(gfx::executable_path()), "gfx_window_tests");
}

}  // namespace
