// Displays other than the usual 24-bit X screen. Those the program cannot or should not show a
// window on (an X server that refuses it, Wayland without a runtime directory, a video driver
// that draws nowhere) leave it silent with keys from the terminal, so Escape on standard input
// ends it with 0. X screens of other depths show the picture, converted.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/art_directory.h"
#include "tests/e2e/frame_matcher.h"
#include "tests/e2e/program_process.h"
#include "tests/e2e/silent_exit.h"
#include "tests/support/x11_session.h"

namespace {

using namespace std::chrono_literals;

// An Xauthority file holding one MIT-MAGIC-COOKIE-1 for every display (family and display
// number wild), built field by field: each field a 2-byte big-endian length, then its bytes.
std::string write_cookie_file(const std::filesystem::path& path) {
    std::string bytes;
    const auto counted = [&bytes](const std::string& field) {
        bytes += static_cast<char>(field.size() >> 8);
        bytes += static_cast<char>(field.size() & 0xFF);
        bytes += field;
    };
    bytes += "\xFF\xFF";  // family: FamilyWild, any address
    counted("");          // address
    counted("");          // display number: any
    counted("MIT-MAGIC-COOKIE-1");
    counted(std::string("\x5a\x13\xc7\x02\x9e\x44\x71\x0b\xd8\x36\xaa\x58\x0f\xe1\x27\x9c", 16));
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

struct TerminalCase {
    const char* name;
    std::map<std::string, std::string> set_env;
    std::vector<std::string> unset_env;
    bool refusing_x_server;  // DISPLAY names a server the program holds no cookie for
};

// Printed as its name, so that test listings (and CTest's test names) stay readable and stable.
void PrintTo(const TerminalCase& c, std::ostream* os) {
    *os << c.name;
}

class NoUsableDisplay : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(NoUsableDisplay, StaysSilentAndTakesEscapeFromStandardInput) {
    const TerminalCase& c = GetParam();
    e2e::ArtDirectory dir(UNICORN_ASSETS_DIR);
    std::map<std::string, std::string> env = c.set_env;
    std::vector<std::string> unset = c.unset_env;
    std::unique_ptr<x11_test::X11Session> x;
    if (c.refusing_x_server) {
        x11_test::ServerOptions options;
        options.auth_file = write_cookie_file(dir.path() / "cookie");
        x = std::make_unique<x11_test::X11Session>(options);
        ASSERT_TRUE(x->ok()) << x->error();
        env["DISPLAY"] = x->display_name();
        env["XAUTHORITY"] = (dir.path() / "no-cookie-here").string();
    }
    e2e::ProgramProcess program(
        e2e::ProgramOptions{UNICORN_EXECUTABLE, dir.path(), env, unset, "\x1b"});
    ASSERT_TRUE(program.started());
    EXPECT_TRUE(e2e::ended_silently_with(program, 0, 5s));
}

INSTANTIATE_TEST_SUITE_P(, NoUsableDisplay,
                         ::testing::Values(TerminalCase{"XServerRefusesTheConnection",
                                                        {},
                                                        {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
                                                        true},
                                           TerminalCase{"WaylandChosenWithoutRuntimeDirectory",
                                                        {{"SDL_VIDEODRIVER", "wayland"},
                                                         {"WAYLAND_DISPLAY", "wayland-0"}},
                                                        {"DISPLAY", "XDG_RUNTIME_DIR"},
                                                        false},
                                           TerminalCase{"DummyVideoDriver",
                                                        {{"SDL_VIDEODRIVER", "dummy"}},
                                                        {"DISPLAY", "WAYLAND_DISPLAY"},
                                                        false},
                                           TerminalCase{"OffscreenVideoDriver",
                                                        {{"SDL_VIDEODRIVER", "offscreen"}},
                                                        {"DISPLAY", "WAYLAND_DISPLAY"},
                                                        false}),
                         [](const ::testing::TestParamInfo<TerminalCase>& case_info) {
                             return std::string(case_info.param.name);
                         });

struct DepthCase {
    int depth;
    int tolerance;  // how far a channel may be off once rounded to the screen's bits
};

// Printed as its name, so that test listings (and CTest's test names) stay readable and stable.
void PrintTo(const DepthCase& c, std::ostream* os) {
    *os << "Depth" << c.depth;
}

class OtherDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(OtherDepth, WindowShowsWholeFramesConverted) {
    x11_test::ServerOptions options;
    options.screen = "640x480x" + std::to_string(GetParam().depth);
    x11_test::X11Session x(options);
    ASSERT_TRUE(x.ok()) << x.error();
    const auto art = e2e::load_art(UNICORN_ASSETS_DIR);
    ASSERT_TRUE(art);
    e2e::ArtDirectory dir(UNICORN_ASSETS_DIR);
    e2e::ProgramProcess program(
        e2e::on_x_display(UNICORN_EXECUTABLE, dir.path(), x.display_name()));
    ASSERT_TRUE(program.started());
    auto window = x.find_window("unicorn", 10s);
    ASSERT_TRUE(window) << "no window on a " << GetParam().depth << "-bit screen";
    std::optional<x11_test::WindowPixels> grab;
    std::optional<e2e::ShownFrame> frame;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!frame && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
        grab = x.grab(*window);
        // Where SDL has no window framebuffer for the screen, the first window is replaced by
        // one whose surface its renderer backs: look for the window again.
        if (!grab) {
            if (auto again = x.find_window("unicorn", 1s)) window = again;
            continue;
        }
        frame = e2e::identify_frame(*art, *grab, GetParam().tolerance);
    }
    EXPECT_TRUE(frame) << "no whole frame shown; last grab written to "
                       << (grab ? e2e::write_ppm(*grab, "depth-grab") : "(none)");
    EXPECT_TRUE(program.running());
    EXPECT_EQ(program.stderr_text(), "");
}

INSTANTIATE_TEST_SUITE_P(, OtherDepth,
                         ::testing::Values(DepthCase{30, 2}, DepthCase{16, 9}, DepthCase{15, 9}),
                         [](const ::testing::TestParamInfo<DepthCase>& case_info) {
                             return "Depth" + std::to_string(case_info.param.depth);
                         });

}  // namespace
