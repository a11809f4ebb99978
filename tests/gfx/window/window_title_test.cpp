/*
 * Checks that gfx::window_title_from_path keeps only a path's last component and drops just its
 * final extension, over a table of paths, then checks the title derived from the running
 * executable. A leading dot is not taken as an extension, so ".hidden" stays whole, while
 * "/x/.hidden.bin" gives ".hidden"; a path ending in a slash, or an empty one, gives "".
 */
#include "gfx/window/window_title.h"

#include "gfx/os/executable_path.h"

#include <gtest/gtest.h>

namespace {

struct TitleCase {
    const char* name;
    const char* path;
    const char* title;
};

class WindowTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(WindowTitle, IsTheFileNameWithoutItsExtension) {
    EXPECT_EQ(gfx::window_title_from_path(GetParam().path), GetParam().title) << GetParam().path;
}

// The generator names each case by its name field, which gtest requires to be unique and made only
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    , WindowTitle,
    ::testing::Values(TitleCase{"relative", "./unicorn", "unicorn"},
                      TitleCase{"absolute", "/usr/local/bin/unicorn", "unicorn"},
                      TitleCase{"bare_name", "unicorn", "unicorn"},
                      TitleCase{"only_the_last_extension_goes", "my.demo.exe", "my.demo"},
                      TitleCase{"dot_in_a_folder", "/opt/v1.2/game", "game"},
                      TitleCase{"extension_after_a_folder", "/opt/game.exe", "game"},
                      TitleCase{"dot_file", ".hidden", ".hidden"},
                      TitleCase{"dot_file_with_extension", "/x/.hidden.bin", ".hidden"},
                      TitleCase{"trailing_dot", "trailing.", "trailing"},
                      TitleCase{"folder_only", "dir/", ""}, TitleCase{"empty", "", ""}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// On the table's fixture, so the whole suite shares one name and one gtest filter.
TEST_F(WindowTitle, ComesFromTheRunningExecutable) {
    // Passes only while this test program's executable is named gfx_window_placement_tests, since
    // the expected title is hard-coded here.
    EXPECT_EQ(gfx::window_title_from_path(gfx::executable_path()), "gfx_window_placement_tests");
}

}  // namespace
