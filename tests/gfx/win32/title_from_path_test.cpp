/*
 * Checks that gfx::title_from_module_path reduces a wide-character module path to its file name
 * without its last extension. The cases cover either kind of separator, dots in folders or names,
 * UNC paths, non-Latin names and an empty path.
 */
#include "gfx/window/window_title.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One path and the title expected from it; name becomes the test's suffix, so it must be unique
// and use only letters, digits and underscores.
struct TitleCase {
    const char* name;
    const wchar_t* path;
    const wchar_t* title;
};

class ModuleTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(ModuleTitle, IsTheFileNameWithoutItsExtension) {
    const TitleCase c = GetParam();
    EXPECT_EQ(gfx::title_from_module_path(c.path), std::wstring(c.title)) << c.name;
}

// In leading_dot_kept, a name that is only an extension keeps its dot, giving ".exe" rather than
// an empty title.
INSTANTIATE_TEST_SUITE_P(
    , ModuleTitle,
    ::testing::Values(
        TitleCase{"program_files", L"C:\\Program Files\\Unicorn\\unicorn.exe", L"unicorn"},
        TitleCase{"forward_slashes", L"Z:/tmp/run/unicorn.exe", L"unicorn"},
        TitleCase{"last_separator_of_either_kind", L"C:/games\\unicorn.exe", L"unicorn"},
        TitleCase{"cut_at_the_last_dot", L"C:\\bin\\unicorn.v2.exe", L"unicorn.v2"},
        TitleCase{"dot_in_folder_only", L"C:\\my.games\\unicorn", L"unicorn"},
        TitleCase{"no_folder", L"unicorn.exe", L"unicorn"},
        TitleCase{"leading_dot_kept", L"C:\\bin\\.exe", L".exe"},
        TitleCase{"unc_path", L"\\\\server\\share\\Unicorn.EXE", L"Unicorn"},
        TitleCase{"non_latin", L"C:\\\u0418\u0433\u0440\u044B\\\u0435\u0434\u0438\u043D.exe",
                  L"\u0435\u0434\u0438\u043D"},
        TitleCase{"empty", L"", L""}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
