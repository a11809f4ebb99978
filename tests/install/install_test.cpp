// The build installed as a user would install it, into a fresh prefix whose name has a space
// (so every path in the desktop entry has to be quoted right): what lands where, the desktop
// entry a launcher reads, the program started the way the launcher starts it, the library
// used by a program of someone else's (through CMake and through pkg-config), and the Debian
// package.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "assets/art/icon_art.h"
#include "assets/art/png_writer.h"
#include "tests/e2e/frame_matcher.h"
#include "tests/e2e/program_process.h"
#include "tests/install/command.h"
#include "tests/install/desktop_entry.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_session.h"

namespace {

using namespace std::chrono_literals;
using install_test::CommandResult;
using install_test::describe;
using install_test::have_program;
using install_test::run_command;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Both roots are fixed when the test is compiled, so the test finds the build and the sources it
// came from whatever directory it is run in.
const fs::path build_dir = UNICORN_BUILD_DIR;
const fs::path source_dir = UNICORN_SOURCE_DIR;
// The three bitmaps that must land beside the program unchanged; each is compared byte for byte
// with its file under assets.
const char* const art_files[] = {"background.bmp", "unicorn1.bmp", "unicorn2.bmp"};

// Reads the whole file, one byte at a time, into a vector. A file that cannot be opened gives an
// empty vector rather than an error.
Bytes read_bytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    Bytes bytes;
    char c = 0;
    while (file.get(c))
        bytes.push_back(static_cast<std::uint8_t>(c));
    return bytes;
}

using test_support::TempDir;

// Each test installs this build afresh: nothing one test does to the tree reaches another.
class Installed : public ::testing::Test {
  protected:
    // Installs into a prefix inside a temporary folder whose name has a space. An ASSERT here
    // stops the test before its body runs if the install fails.
    void SetUp() override {
        // An empty temp path would make prefix the relative path "prefix", and the install would
        // land in the working directory.
        ASSERT_FALSE(temp.path().empty());
        const std::vector<std::string> command = {UNICORN_CMAKE, "--install", build_dir.string(),
                                                  "--prefix", prefix.string()};
        const CommandResult r = run_command(command);
        ASSERT_EQ(r.exit_code, 0) << describe(command) << "\n" << r.output;
    }

    // The entry a launcher reads, at the prefix's standard applications folder.
    fs::path desktop_file() const { return prefix / "share/applications/unicorn.desktop"; }

    // temp is declared before prefix because members are built in declaration order: prefix is
    // computed from temp.path() and needs temp to exist first.
    TempDir temp{"unicorn install"};
    fs::path prefix = temp.path() / "prefix";
};

// Checks three things: that each listed file exists, that the program can be run by anyone, and
// that the shipped data is a verbatim copy of the sources.
TEST_F(Installed, PutsEachFileWhereItsUsersLookForIt) {
    const char* const files[] = {
        "bin/unicorn",
        "share/unicorn/background.bmp",
        "share/unicorn/unicorn1.bmp",
        "share/unicorn/unicorn2.bmp",
        "share/applications/unicorn.desktop",
        "share/doc/unicorn/copyright",
        "include/unicorn/gfx/facility.h",
        "include/unicorn/gfx/image.h",
        "include/unicorn/gfx/blit.h",
        "include/unicorn/gfx/bmp/bmp_decode.h",
        "include/unicorn/gfx/keys/key_codes.h",
        "include/unicorn/gfx/keys/set1_scancodes.h",
        "lib/cmake/unicorn_gfx/unicorn_gfxConfig.cmake",
        "lib/cmake/unicorn_gfx/unicorn_gfxConfigVersion.cmake",
        "lib/cmake/unicorn_gfx/unicorn_gfxTargets.cmake",
        "lib/pkgconfig/unicorn-gfx.pc",
    };
    for (const char* file : files) {
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    }
    // The struct keyword is needed because stat is also the name of the function called below.
    struct stat program {};
    ASSERT_EQ(stat((prefix / "bin/unicorn").c_str(), &program), 0);
    // S_IXOTH is the execute bit for users outside the owner and group, who run a program
    // installed system-wide.
    EXPECT_NE(program.st_mode & S_IXOTH, 0u) << "the program is not executable by everyone";
    for (const char* name : art_files) {
        EXPECT_EQ(read_bytes(prefix / "share/unicorn" / name),
                  read_bytes(source_dir / "assets" / name))
            << name << " is not the shipped bitmap";
    }
    EXPECT_EQ(read_bytes(prefix / "share/doc/unicorn/copyright"),
              read_bytes(source_dir / "LICENSE"));
    // Nothing of the build tree's own: no test programs, no benchmarks.
    for (const auto& entry : fs::recursive_directory_iterator(prefix / "bin")) {
        // Any other entry under bin, whether a file or a folder, fails by its name.
        EXPECT_EQ(entry.path().filename(), "unicorn") << "unexpected " << entry.path();
    }
}

TEST_F(Installed, DesktopEntryPassesDesktopFileValidate) {
    // The test skips rather than fails when the validator is not on PATH.
    if (!have_program("desktop-file-validate")) {
        GTEST_SKIP() << "desktop-file-validate is missing (Debian package desktop-file-utils)";
    }
    const std::vector<std::string> command = {"desktop-file-validate", desktop_file().string()};
    const CommandResult r = run_command(command);
    EXPECT_EQ(r.exit_code, 0) << describe(command) << "\n" << r.output;
    // An exit code of 0 still lets warnings and hints through; requiring empty output makes them
    // failures too.
    EXPECT_EQ(r.output, "") << "warnings or hints from " << describe(command);
}

TEST_F(Installed, DesktopEntryStartsTheInstalledProgramInTheArtFolder) {
    const auto entry = install_test::read_desktop_entry(desktop_file());
    ASSERT_TRUE(entry) << desktop_file();
    // split_exec gives no value when the Exec line cannot be split into words.
    const auto exec = install_test::split_exec(entry->at("Exec"));
    ASSERT_TRUE(exec) << "Exec=" << entry->at("Exec");
    // A single word holding the whole program path, despite the space in the prefix, shows that
    // the quoting keeps it together and that no arguments or field codes follow.
    EXPECT_EQ(*exec, std::vector<std::string>{(prefix / "bin/unicorn").string()})
        << "Exec=" << entry->at("Exec");
    // Path is the launcher's working directory; the program reads its bitmaps from there.
    EXPECT_EQ(entry->at("Path"), (prefix / "share/unicorn").string());
    EXPECT_EQ(entry->at("Type"), "Application");
    EXPECT_EQ(entry->at("Terminal"), "false");
    // Icon is a bare theme name, not a file path, so it is looked up in the theme folders checked
    // by the next test.
    EXPECT_EQ(entry->at("Icon"), "unicorn");
}

// The theme lookup for Icon=unicorn: share/icons/hicolor/<N>x<N>/apps/unicorn.png.
TEST_F(Installed, IconIsAtEveryThemeSizeAndIsWhatTheArtCodeDraws) {
    // art::icon_sizes drives both this check and the Debian package's list of wanted icons.
    for (const int size : art::icon_sizes) {
        const std::string side = std::to_string(size);
        const fs::path file =
            prefix / "share/icons/hicolor" / (side + "x" + side) / "apps/unicorn.png";
        const Bytes bytes = read_bytes(file);
        // 24 bytes is the smallest that holds the 8-byte signature, IHDR's 4-byte length and
        // 4-byte tag, and then width and height.
        ASSERT_GE(bytes.size(), 24u) << file;
        // The PNG header's own width and height (big-endian, after the IHDR tag).
        const auto be32 = [&](std::size_t at) {
            // Big-endian: for example, the bytes 00 00 00 30 read as 48.
            return static_cast<int>(bytes[at] << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 |
                                    bytes[at + 3]);
        };
        EXPECT_EQ(be32(16), size) << file;
        EXPECT_EQ(be32(20), size) << file;
        // EXPECT_TRUE rather than EXPECT_EQ, so a mismatch does not print both whole byte vectors.
        EXPECT_TRUE(bytes == art::encode_png(art::draw_icon(size)))
            << file << " is not what the art code draws at " << size;
    }
}

TEST_F(Installed, ProgramStartedAsTheLauncherStartsItShowsTheArtAndEndsOnEscape) {
    const auto entry = install_test::read_desktop_entry(desktop_file());
    ASSERT_TRUE(entry);
    const auto exec = install_test::split_exec(entry->at("Exec"));
    // Exactly one word is required because it is passed as the program path with no arguments.
    ASSERT_TRUE(exec && exec->size() == 1) << "Exec=" << entry->at("Exec");

    x11_test::X11Session x;
    ASSERT_TRUE(x.ok()) << x.error();
    // The reference frames come from the source assets, so a grab is matched against what should
    // have been installed.
    const auto art = e2e::load_art(source_dir / "assets");
    ASSERT_TRUE(art) << "the shipped art does not load";

    // The program runs with the entry's Path as its working directory and DISPLAY set to the
    // session's display, where find_window and grab look. The two empty fields are the ones the
    // display-less runs fill with variables to remove and input to send.
    e2e::ProgramProcess program(
        e2e::ProgramOptions{exec->front(),
                            entry->at("Path"),
                            {{"DISPLAY", x.display_name()}, {"UNICORN_GFX_BACKEND", "x11"}},
                            {},
                            {}});
    ASSERT_TRUE(program.started()) << exec->front();
    // find_window waits up to 10 s for a window with that title.
    const auto window = x.find_window("unicorn", 10s);
    ASSERT_TRUE(window) << "no window titled \"unicorn\"";

    // Opens black, then shows whole frames once the bitmaps are read from Path.
    std::optional<x11_test::WindowPixels> last;
    bool whole_frame = false;
    // Polls every 10 ms for up to 5 s. A grab can fail or show a partly drawn or black window at
    // first, so only a frame that identify_frame recognises ends the loop.
    for (const auto deadline = std::chrono::steady_clock::now() + 5s;
         !whole_frame && std::chrono::steady_clock::now() < deadline;) {
        last = x.grab(*window);
        whole_frame = last && e2e::identify_frame(*art, *last).has_value();
        if (!whole_frame) std::this_thread::sleep_for(10ms);
    }
    // On failure, the last grab is written out with write_ppm and its result is added to the
    // message, so the image can be looked at.
    EXPECT_TRUE(whole_frame) << "no whole frame of the shipped art within 5 s"
                             << (last ? "; last grab: " + e2e::write_ppm(*last, "installed") : "");

    // The key is held for 40 ms before release.
    ASSERT_TRUE(x.tap_key("Escape", 40ms));
    // No value means the program was still running after 2 s.
    const auto code = program.wait_for_exit(2000ms);
    ASSERT_TRUE(code) << "still running after Escape";
    EXPECT_EQ(*code, 0);
    // A normal run prints nothing on either stream.
    EXPECT_EQ(program.stdout_text(), "");
    EXPECT_EQ(program.stderr_text(), "");
}

// A program of someone else's, configured the plain way against the installed package only.
// pkg-config sees no package but an empty folder's: the facility's package must not need the
// window systems' development files (it once looked them up with pkg-config).
class InstalledExample : public Installed {
  protected:
    // Builds the examples folder against the installed package with CMake, in a build folder whose
    // name also has a space.
    void SetUp() override {
        Installed::SetUp();
        // An ASSERT in the base SetUp only returns from that function, so the derived SetUp must
        // check for it and stop itself.
        if (HasFatalFailure()) return;
        const fs::path build = temp.path() / "example build";
        const fs::path no_packages = temp.path() / "no pkg-config packages";
        // An existing but empty folder as PKG_CONFIG_LIBDIR, together with an empty
        // PKG_CONFIG_PATH, leaves pkg-config with no packages at all. Any lookup of the window
        // systems' .pc files would then fail the configure step.
        fs::create_directory(no_packages);
        // cmake -E env sets the two variables only for the inner cmake. The compiler flag relies
        // on string-literal concatenation, so UNICORN_CXX_COMPILER must expand to a literal.
        const std::vector<std::string> configure = {UNICORN_CMAKE,
                                                    "-E",
                                                    "env",
                                                    "PKG_CONFIG_LIBDIR=" + no_packages.string(),
                                                    "PKG_CONFIG_PATH=",
                                                    UNICORN_CMAKE,
                                                    "-S",
                                                    (source_dir / "examples").string(),
                                                    "-B",
                                                    build.string(),
                                                    "-G",
                                                    "Ninja",
                                                    "-DCMAKE_PREFIX_PATH=" + prefix.string(),
                                                    "-DCMAKE_CXX_COMPILER=" UNICORN_CXX_COMPILER};
        CommandResult r = run_command(configure);
        ASSERT_EQ(r.exit_code, 0) << describe(configure) << "\n" << r.output;
        const std::vector<std::string> compile = {UNICORN_CMAKE, "--build", build.string()};
        r = run_command(compile);
        ASSERT_EQ(r.exit_code, 0) << describe(compile) << "\n" << r.output;
        // The executable the examples build produces; it stays empty if SetUp stopped earlier.
        example = build / "steer_box";
    }

    fs::path example;
};

// Runs `example` with no display and Escape on its input: it must end with 0.
void expect_ends_on_escape_without_a_display(const fs::path& example, const fs::path& folder) {
    // No variables are added, and DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER are removed so no
    // window system is reachable. "\x1b" is the Escape byte, sent on standard input.
    e2e::ProgramProcess program(e2e::ProgramOptions{
        example, folder, {}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, "\x1b"});
    ASSERT_TRUE(program.started());
    // Allows 5 s, against the 2 s given to the windowed runs.
    const auto code = program.wait_for_exit(5000ms);
    ASSERT_TRUE(code) << "the example did not end on Escape";
    // stderr is printed with a non-zero exit to show why the run failed.
    EXPECT_EQ(*code, 0) << program.stderr_text();
}

TEST_F(InstalledExample, RunsWithoutADisplayAndEndsOnEscapeFromTheTerminal) {
    // The example needs no art, so the temp folder serves as its working directory.
    expect_ends_on_escape_without_a_display(example, temp.path());
}

// The shared libraries a program loads, as ldd lists them.
std::string loaded_libraries(const fs::path& program) {
    // ldd lists the libraries pulled in indirectly as well as the direct ones. EXPECT rather than
    // ASSERT because ASSERT_* cannot be used in a function that returns a value.
    const CommandResult r = run_command({"ldd", program.string()});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    return r.output;
}

// What no program on the facility links: SDL2, which it does not use, and the window systems'
// libraries, which it loads when it tries their window.
const char* const unlinked_libraries[] = {
    "libSDL2", "libX11.", "libXext.", "libXrandr", "libwayland-client", "libxkbcommon", "libdecor"};

TEST_F(InstalledExample, NeitherItNorTheInstalledProgramLinksSdl2OrAWindowSystemsLibrary) {
    // The same check is applied to the example and to the installed program.
    for (const fs::path& program : {example, prefix / "bin/unicorn"}) {
        const std::string libraries = loaded_libraries(program);
        // A trailing dot in a name, as in "libX11.", keeps it from matching longer names such as
        // libX11-xcb.
        for (const char* library : unlinked_libraries)
            EXPECT_EQ(libraries.find(library), std::string::npos)
                << library << " in " << program << ":\n"
                << libraries;
    }
}

// Where the example's box is: the bounding box of its colour, or nullopt when it is not shown.
std::optional<x11_test::WindowGeometry> find_box(const x11_test::WindowPixels& grab) {
    // The example's box is found by this exact pixel value in the grab.
    constexpr std::uint32_t box_colour = 0xF0C040;
    // The starts lie past the far edges and the ends at -1, so the first matching pixel sets all
    // four bounds; right still -1 afterwards means no pixel matched.
    int left = grab.width, top = grab.height, right = -1, bottom = -1;
    for (int y = 0; y < grab.height; ++y) {
        for (int x = 0; x < grab.width; ++x) {
            if (grab.at(x, y) != box_colour) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return std::nullopt;
    // The bounds are inclusive, so columns 112 to 127 give a width of 16.
    return x11_test::WindowGeometry{left, top, right - left + 1, bottom - top + 1};
}

// Starts the example on the X display, waits for its box, checks the box's size and starting
// place, holds Right until the box moves, then ends the program with Escape.
TEST_F(InstalledExample, ShowsItsBoxInAWindowAndTheArrowsMoveIt) {
    x11_test::X11Session x;
    ASSERT_TRUE(x.ok()) << x.error();
    e2e::ProgramProcess program(
        e2e::ProgramOptions{example,
                            temp.path(),
                            {{"DISPLAY", x.display_name()}, {"UNICORN_GFX_BACKEND", "x11"}},
                            {},
                            {}});
    ASSERT_TRUE(program.started());
    const auto window = x.find_window("steer_box", 10s);
    ASSERT_TRUE(window) << "no window titled \"steer_box\"";

    std::optional<x11_test::WindowGeometry> box;
    // Polls for up to 5 s, since the box is not there in the first grabs.
    for (const auto deadline = std::chrono::steady_clock::now() + 5s;
         !box && std::chrono::steady_clock::now() < deadline;) {
        if (const auto grab = x.grab(*window)) box = find_box(*grab);
        if (!box) std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(box) << "the box never appeared";
    EXPECT_EQ(box->width, 16);
    EXPECT_EQ(box->height, 16);
    // 112 is the expected starting column.
    EXPECT_EQ(box->x, 112) << "the box starts in the middle";

    // Held until the box is seen to the right of where it started.
    ASSERT_TRUE(x.key_down("Right"));
    std::optional<x11_test::WindowGeometry> moved;
    for (const auto deadline = std::chrono::steady_clock::now() + 10s;
         std::chrono::steady_clock::now() < deadline;) {
        if (const auto grab = x.grab(*window)) moved = find_box(*grab);
        if (moved && moved->x > box->x) break;
        std::this_thread::sleep_for(10ms);
    }
    // The key is released before the ASSERT below, so a failure does not leave Right held down.
    ASSERT_TRUE(x.key_up("Right"));
    ASSERT_TRUE(moved);
    EXPECT_GT(moved->x, box->x) << "holding Right did not move the box";
    // Right must change only x.
    EXPECT_EQ(moved->y, box->y);

    ASSERT_TRUE(x.tap_key("Escape", 40ms));
    const auto code = program.wait_for_exit(2000ms);
    ASSERT_TRUE(code) << "still running after Escape";
    EXPECT_EQ(*code, 0);
}

// The same program built with a compiler and pkg-config alone, as the README says, with
// pkg-config seeing the installed package's file and nothing else. Installed under a prefix
// without spaces: a shell splits pkg-config's output on them.
class InstalledForPkgConfig : public ::testing::Test {
  protected:
    // Installs into a temp folder named without spaces, then compiles steer_box.cpp with the
    // compiler and pkg-config's flags only.
    void SetUp() override {
        ASSERT_FALSE(temp.path().empty());
        const std::vector<std::string> install = {UNICORN_CMAKE, "--install", build_dir.string(),
                                                  "--prefix", prefix.string()};
        CommandResult r = run_command(install);
        ASSERT_EQ(r.exit_code, 0) << describe(install) << "\n" << r.output;
        // PKG_CONFIG_LIBDIR names the prefix's pkgconfig folder, so unicorn-gfx.pc is the only
        // package pkg-config can see. In the sh -c script, $0, $1 and $2 are the next three
        // arguments: compiler, output and source. The $(...) is left unquoted so the shell splits
        // pkg-config's flags into words.
        const std::vector<std::string> compile = {
            "env",
            "PKG_CONFIG_LIBDIR=" + (prefix / "lib/pkgconfig").string(),
            "PKG_CONFIG_PATH=",
            "/bin/sh",
            "-c",
            "exec \"$0\" -std=c++20 -o \"$1\" \"$2\" $(pkg-config --cflags --libs unicorn-gfx)",
            UNICORN_CXX_COMPILER,
            example.string(),
            (source_dir / "examples/steer_box.cpp").string()};
        r = run_command(compile);
        ASSERT_EQ(r.exit_code, 0) << describe(compile) << "\n" << r.output;
    }

    // temp again comes before the members built from its path.
    TempDir temp{"unicorn-pkg-config"};
    fs::path prefix = temp.path() / "prefix";
    fs::path example = temp.path() / "steer_box";
};

TEST_F(InstalledForPkgConfig, BuildsTheExampleThatRunsWithoutADisplayLinkingNoWindowSystem) {
    expect_ends_on_escape_without_a_display(example, temp.path());
    // ldd runs on the binary after the display-less run, and must list none of the unlinked
    // libraries.
    const std::string libraries = loaded_libraries(example);
    for (const char* library : unlinked_libraries)
        EXPECT_EQ(libraries.find(library), std::string::npos) << library << " in:\n" << libraries;
}

// The Debian package, as `cpack -G DEB` makes it from this build.
class DebianPackage : public ::testing::Test {
  protected:
    void SetUp() override {
        // GTEST_SKIP in SetUp skips the test body as well.
        for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps", "file"}) {
            if (!have_program(tool)) {
                GTEST_SKIP() << tool << " is missing (Debian packages dpkg-dev and file)";
            }
        }
        ASSERT_FALSE(out.path().empty());
        const std::vector<std::string> command = {UNICORN_CPACK, "-G", "DEB", "-B",
                                                  out.path().string()};
        // cpack runs with the build folder as its working directory and writes into out.
        const CommandResult r = run_command(command, build_dir);
        ASSERT_EQ(r.exit_code, 0) << describe(command) << "\n" << r.output;
        for (const auto& entry : fs::directory_iterator(out.path())) {
            // If there is more than one .deb, the last one the directory listing returns is used.
            if (entry.path().extension() == ".deb") deb = entry.path();
        }
        ASSERT_FALSE(deb.empty()) << "no .deb in " << out.path();
    }

    // Runs dpkg-deb with the given arguments and returns its output even when it fails, after
    // recording the failure with EXPECT.
    std::string dpkg_deb(const std::vector<std::string>& args) {
        std::vector<std::string> command = {"dpkg-deb"};
        command.insert(command.end(), args.begin(), args.end());
        const CommandResult r = run_command(command);
        EXPECT_EQ(r.exit_code, 0) << describe(command) << "\n" << r.output;
        return r.output;
    }

    TempDir out{"unicorn-deb"};
    fs::path deb;
};

TEST_F(DebianPackage, HoldsTheProgramItsArtEntryAndIconsUnderUsr) {
    // rfind from position 0 tests whether the name starts with "unicorn_".
    EXPECT_EQ(deb.filename().string().rfind("unicorn_", 0), 0u) << deb;
    const std::string contents = dpkg_deb({"-c", deb.string()});
    std::vector<std::string> wanted = {
        "./usr/bin/unicorn",
        "./usr/share/unicorn/background.bmp",
        "./usr/share/unicorn/unicorn1.bmp",
        "./usr/share/unicorn/unicorn2.bmp",
        "./usr/share/applications/unicorn.desktop",
        "./usr/share/doc/unicorn/copyright",
    };
    for (const int size : art::icon_sizes) {
        const std::string side = std::to_string(size);
        wanted.push_back("./usr/share/icons/hicolor/" + side + "x" + side + "/apps/unicorn.png");
    }
    for (const auto& path : wanted) {
        // In dpkg-deb -c output the path ends each line after a space, so " path\n" matches only
        // that exact path and not a longer one that begins with it.
        EXPECT_NE(contents.find(" " + path + "\n"), std::string::npos) << path << " missing:\n"
                                                                       << contents;
    }
    // The library is for `cmake --install`; a desktop program's package leaves it out.
    EXPECT_EQ(contents.find("/include/"), std::string::npos) << contents;
    // Finds static archives by the ".a" that ends their line.
    EXPECT_EQ(contents.find(".a\n"), std::string::npos) << contents;
}

// The packages a relationship field names ("libc6 (>= 2.34), libgcc-s1 | x" gives libc6,
// libgcc-s1 and x), without their versions.
std::vector<std::string> package_names(const std::string& field) {
    // Appending "," flushes the last name. A space, "(" or newline ends a name once it has begun,
    // and the version text after it is skipped until the next "," or "|". For "libc6 (>= 2.34)",
    // libc6 is kept and "(>= 2.34)" is dropped. An empty field gives no names.
    std::vector<std::string> names;
    std::string name;
    bool in_name = true;
    for (const char c : field + ",") {
        if (c == ',' || c == '|') {
            if (!name.empty()) names.push_back(name);
            name.clear();
            in_name = true;
        } else if (c == ' ' || c == '(' || c == '\n') {
            in_name = in_name && name.empty();
        } else if (in_name) {
            name.push_back(c);
        }
    }
    return names;
}

// Whether every run of this build's program needs the package: the C library, the C++ runtime
// and libgcc where the program does not carry them, and a sanitized build's sanitizers.
bool needed_by_every_run(const std::string& package) {
    // These are allowed by name.
    if (package == "libc6" || package == "libstdc++6" || package == "libgcc-s1") return true;
    // UNICORN_SANITIZED is fixed at compile time; in a sanitized build, packages whose names start
    // with libasan or libubsan are allowed too.
    return UNICORN_SANITIZED &&
           (package.rfind("libasan", 0) == 0 || package.rfind("libubsan", 0) == 0);
}

// The window systems' libraries are needed only where their window is used.
TEST_F(DebianPackage, DependsOnlyOnWhatEveryRunNeedsAndRecommendsTheWindowSystems) {
    // dpkg-deb -f prints the field's value followed by a newline.
    const std::string depends = dpkg_deb({"-f", deb.string(), "Depends"});
    const std::vector<std::string> required = package_names(depends);
    // Depends must at least name libc6, and each name it lists must be one that every run needs.
    EXPECT_NE(std::find(required.begin(), required.end(), "libc6"), required.end())
        << "Depends: " << depends;
    for (const std::string& name : required)
        EXPECT_TRUE(needed_by_every_run(name)) << name << " in Depends: " << depends;
    const std::string recommends = dpkg_deb({"-f", deb.string(), "Recommends"});
    const std::vector<std::string> recommended = package_names(recommends);
    for (const char* runtime : {"libx11-6", "libxext6", "libxrandr2", "libwayland-client0",
                                "libxkbcommon0", "libdecor-0-0"})
        EXPECT_NE(std::find(recommended.begin(), recommended.end(), runtime), recommended.end())
            << runtime << " in Recommends: " << recommends;
    // A lowercase search, as Debian package names are written.
    EXPECT_EQ(depends.find("sdl"), std::string::npos) << "Depends: " << depends;
    // The trailing newline is part of what dpkg-deb prints for the field.
    EXPECT_EQ(dpkg_deb({"-f", deb.string(), "Package"}), "unicorn\n");
    EXPECT_EQ(dpkg_deb({"-f", deb.string(), "Section"}), "games\n");
}

TEST_F(DebianPackage, DesktopEntryInsideNamesTheInstalledPaths) {
    const TempDir unpacked("unicorn-deb-x");
    // Unpacks the package's files into a temp folder to read the entry that ships inside it.
    dpkg_deb({"-x", deb.string(), unpacked.path().string()});
    const auto entry = install_test::read_desktop_entry(unpacked.path() /
                                                        "usr/share/applications/unicorn.desktop");
    ASSERT_TRUE(entry);
    // Compared as written, without splitting: a /usr path needs no quoting.
    EXPECT_EQ(entry->at("Exec"), "/usr/bin/unicorn");
    EXPECT_EQ(entry->at("Path"), "/usr/share/unicorn");
    // Checks that the packaged bitmap is the shipped one byte for byte.
    EXPECT_EQ(read_bytes(unpacked.path() / "usr/share/unicorn/background.bmp"),
              read_bytes(source_dir / "assets/background.bmp"));
}

}  // namespace
