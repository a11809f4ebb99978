// The install tests trust this reader to see a desktop entry as a launcher does, so its
// quoting rules are checked here on the kinds of value freedesktop.org's rules describe.
#include "tests/install/desktop_entry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include "tests/support/temp_dir.h"

namespace {

using Args = std::vector<std::string>;

// Each case pairs an Exec value with the arguments a launcher should see: doubled spaces, a quoted
// path with a space, the four escapable characters, an empty quoted argument and a literal percent
// sign.
TEST(SplitExec, FollowsTheQuotingRules) {
    const struct {
        const char* exec;
        Args args;
    } cases[] = {
        {"/usr/bin/unicorn", {"/usr/bin/unicorn"}},
        {"unicorn  --flag", {"unicorn", "--flag"}},
        {"\"/tmp/a b/bin/unicorn\"", {"/tmp/a b/bin/unicorn"}},
        {R"("/x/\"q\"/\$HOME/\`/\\")", {R"(/x/"q"/$HOME/`/\)"}},
        {"\"\" x", {"", "x"}},
        {"run 100%%", {"run", "100%"}},
    };
    for (const auto& c : cases) {
        const auto args = install_test::split_exec(c.exec);
        ASSERT_TRUE(args) << c.exec;
        EXPECT_EQ(*args, c.args) << c.exec;
    }
}

// A field code, a lone trailing percent sign and an unclosed quote must each give nullopt.
TEST(SplitExec, RejectsFieldCodesAndUnclosedQuotes) {
    for (const char* exec : {"unicorn %f", "unicorn %", "\"/tmp/a b/unicorn"}) {
        EXPECT_FALSE(install_test::split_exec(exec)) << exec;
    }
}

TEST(ReadDesktopEntry, TakesOnlyTheMainGroupAndUndoesStringEscapes) {
    const test_support::TempDir folder("desktop_entry");
    const auto file = folder.path() / "reader_test.desktop";
    std::ofstream(file) << "# comment\n"
                           "[Desktop Entry]\n"
                           "Name = Unicorn\n"
                           "Path=/a\\sb\\\\c\n"
                           "[Desktop Action other]\n"
                           "Name=Other\n";
    const auto entry = install_test::read_desktop_entry(file);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->at("Name"), "Unicorn");
    EXPECT_EQ(entry->at("Path"), "/a b\\c");
    // Exactly two keys shows that Name=Other from the action group was skipped.
    EXPECT_EQ(entry->size(), 2u);
    // A missing file gives nullopt, not an empty map.
    EXPECT_FALSE(install_test::read_desktop_entry(file.string() + ".missing"));
}

}  // namespace
