// Where libX11 is offered a compose cache while SDL starts: which folder, when none is offered,
// and that the environment is left as it was.

#include "gfx/sdl_window/compose_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "tests/support/case_name.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// HOME is left unset for none, set to an empty temporary folder for plain, and set to that folder
// with a .compose-cache folder made inside it for with_compose_cache.
enum class Home { none, plain, with_compose_cache };

// One row of the table for compose_cache_folder: the variables the lookup will report, whether the
// caller counts as root, and the folder expected back.
struct FolderCase {
    const char* name;
    const char* xcomposecache;   // nullptr: unset
    const char* xdg_cache_home;  // nullptr: unset
    Home home;
    bool root;
    const char* expected;  // "~" stands for the home folder; "" for no offer
};

// gtest calls this overload to print a parameter in failure messages, so a failing row shows its
// name rather than its raw pointer fields.
void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.name;
}

class ComposeCacheFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(ComposeCacheFolder, IsOfferedOnlyWhereLibX11WouldUseItAndTheUserHasNotChosen) {
    const FolderCase& c = GetParam();
    const test_support::TempDir home("compose_home");
    ASSERT_FALSE(home.path().empty());
    if (c.home == Home::with_compose_cache) fs::create_directory(home.path() / ".compose-cache");
    std::map<std::string, std::string> env;
    if (c.xcomposecache != nullptr) env["XCOMPOSECACHE"] = c.xcomposecache;
    if (c.xdg_cache_home != nullptr) env["XDG_CACHE_HOME"] = c.xdg_cache_home;
    if (c.home != Home::none) env["HOME"] = home.path().string();
    // The lookup reads only from the map, so this test never touches the process's environment;
    // the returned c_str stays valid because env outlives the call.
    const gfx::EnvLookup lookup = [&env](const char* name) -> const char* {
        const auto found = env.find(name);
        return found == env.end() ? nullptr : found->second.c_str();
    };

    std::string expected = c.expected;
    // A leading "~" is swapped for the temporary home: "~/.cache/X11/xcompose" with home /tmp/h
    // becomes "/tmp/h/.cache/X11/xcompose", while "" stays "" for no offer.
    if (expected.rfind('~', 0) == 0) expected = home.path().string() + expected.substr(1);
    EXPECT_EQ(gfx::compose_cache_folder(lookup, c.root), expected);
}

// By these rows, an absolute XDG_CACHE_HOME wins even without HOME, a relative one falls back to
// HOME's .cache, and an empty XCOMPOSECACHE counts as unset. No folder is offered for a set
// XCOMPOSECACHE, an existing ~/.compose-cache, root, or no home at all.
INSTANTIATE_TEST_SUITE_P(
    , ComposeCacheFolder,
    ::testing::Values(FolderCase{"in_the_home_cache", nullptr, nullptr, Home::plain, false,
                                 "~/.cache/X11/xcompose"},
                      FolderCase{"in_the_xdg_cache", nullptr, "/var/cache/me", Home::plain, false,
                                 "/var/cache/me/X11/xcompose"},
                      FolderCase{"xdg_cache_without_home", nullptr, "/var/cache/me", Home::none,
                                 false, "/var/cache/me/X11/xcompose"},
                      FolderCase{"relative_xdg_cache_ignored", nullptr, "cache", Home::plain, false,
                                 "~/.cache/X11/xcompose"},
                      FolderCase{"empty_choice_is_no_choice", "", nullptr, Home::plain, false,
                                 "~/.cache/X11/xcompose"},
                      FolderCase{"users_choice_stands", "/home/me/xc", nullptr, Home::plain, false,
                                 ""},
                      FolderCase{"home_compose_cache_in_use", nullptr, nullptr,
                                 Home::with_compose_cache, false, ""},
                      FolderCase{"root_gets_none", nullptr, nullptr, Home::plain, true, ""},
                      FolderCase{"nowhere_to_keep_it", nullptr, nullptr, Home::none, false, ""}),
    case_test::case_name);

// The offer changes the process's environment: each test puts back what it found.
class ComposeCacheOfferTest : public ::testing::Test {
  protected:
    // Each variable is saved before anything changes it, with nullopt for unset so TearDown can
    // unset it rather than set it empty. HOME then points at the fresh temporary folder and the
    // other two are cleared, so each test starts from the plain-home case.
    void SetUp() override {
        for (const char* name : {"HOME", "XDG_CACHE_HOME", "XCOMPOSECACHE"}) {
            const char* value = std::getenv(name);
            saved[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
        }
        // saved is already filled here, so TearDown still puts everything back if this assertion
        // stops the test.
        ASSERT_FALSE(home.path().empty());
        setenv("HOME", home.path().c_str(), 1);
        unsetenv("XDG_CACHE_HOME");
        unsetenv("XCOMPOSECACHE");
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    // Keeps unset distinct from empty, so a test can tell that the offer removed the variable and
    // did not just blank it.
    static std::optional<std::string> variable() {
        const char* value = std::getenv("XCOMPOSECACHE");
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }

    // Members are built before SetUp runs, so the temporary home exists when SetUp reads its path.
    test_support::TempDir home{"compose_offer"};
    std::map<std::string, std::optional<std::string>> saved;
};

TEST_F(ComposeCacheOfferTest, MakesPrivateFoldersAndNamesThemOnlyWhileItLives) {
    const fs::path folder = home.path() / ".cache/X11/xcompose";
    {
        const gfx::ComposeCacheOffer offer(false);
        EXPECT_EQ(variable(), folder.string());
        // Every level the offer made is checked, not only the last one.
        for (const fs::path& made : {home.path() / ".cache", home.path() / ".cache/X11", folder}) {
            struct stat info {};
            ASSERT_EQ(stat(made.c_str(), &info), 0) << made;
            EXPECT_TRUE(S_ISDIR(info.st_mode)) << made;
            // Masking with 0777 keeps only the permission bits, so each folder must be open to its
            // owner alone.
            EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
        }
    }
    // Once the offer is gone the variable is unset again, because SetUp left it unset.
    EXPECT_EQ(variable(), std::nullopt);
    EXPECT_TRUE(fs::is_directory(folder)) << "the cache folder stays for the next start";
}

TEST_F(ComposeCacheOfferTest, LeavesTheUsersOwnChoiceAndRootAlone) {
    setenv("XCOMPOSECACHE", "/somewhere/else", 1);
    { const gfx::ComposeCacheOffer offer(false); }
    EXPECT_EQ(variable(), "/somewhere/else");
    unsetenv("XCOMPOSECACHE");
    {
        const gfx::ComposeCacheOffer offer(true);
        EXPECT_EQ(variable(), std::nullopt);
    }
    // The root offer made no folders at all.
    EXPECT_FALSE(fs::exists(home.path() / ".cache"));
}

TEST_F(ComposeCacheOfferTest, OffersNothingWhereTheFolderCannotBeMade) {
    // The cache folder's parent is a file.
    std::ofstream(home.path() / ".cache") << "not a folder";
    const gfx::ComposeCacheOffer offer(false);
    EXPECT_EQ(variable(), std::nullopt);
}

}  // namespace
