// A display that takes the connection and never answers (a hung X server or compositor, or a
// listener that is no display at all): the probe does not wait for it for good. While it waits,
// the terminal is in its modes and Escape typed there counts; once it gives up, it goes on to
// the next window system and then to the terminal, where that Escape ends it with 0, having
// printed nothing, with the terminal as it was. The same for an X server that answers the
// connection's setup and hangs up before the display is open: a window not made, not a lost
// display. And for one that stops answering once the display is open, as the window is being
// made: the terminal keeps the keys until the window's display has answered; or once the window
// is up: the terminal has them back until it answers again.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/gfx/probe_process.h"
#include "tests/gfx/way_out.h"
#include "tests/support/case_name.h"
#include "tests/support/child_environment.h"
#include "tests/support/eventually.h"
#include "tests/support/other_user.h"
#include "tests/support/shared_folder.h"
#include "tests/support/silent_listener.h"
#include "tests/support/sway_session.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_session.h"

namespace {

using namespace std::chrono_literals;
using test_support::eventually;

// Generous: each silent display is waited for a few seconds before it is given up, and CI
// machines are shared.
constexpr auto patience = 30s;

// Reads what the probe has reported so far: whether it said if a screen opened.
bool said_whether_a_screen_opened(probe::ProbeProcess& p) {
    p.wait_for("never said", 10ms);
    for (const std::string& line : p.history())
        if (line.rfind("ready", 0) == 0) return true;
    return false;
}

enum class Silent { x11_unix_socket, x11_tcp, wayland, wayland_and_x11 };

struct SilentCase {
    const char* name;
    Silent silent;
};

class SilentDisplay : public ::testing::TestWithParam<SilentCase> {};

TEST_P(SilentDisplay, EscapeTypedInTheTerminalMeanwhileEndsItSilently) {
    const Silent silent = GetParam().silent;
    const bool wayland = silent == Silent::wayland || silent == Silent::wayland_and_x11;
    const bool x11 = silent != Silent::wayland;
    test_support::EnvPairs env;

    // The compositor's socket in a runtime folder of the test's own.
    const test_support::TempDir runtime_dir("silent-runtime");
    ASSERT_FALSE(runtime_dir.path().empty());
    test_support::SilentListener compositor;
    if (wayland) {
        ASSERT_TRUE(compositor.listen_at_path((runtime_dir.path() / "wayland-silent").string()));
        env.emplace_back("XDG_RUNTIME_DIR", runtime_dir.path().string());
        env.emplace_back("WAYLAND_DISPLAY", "wayland-silent");
    }
    std::optional<test_support::SilentXDisplay> x_server;
    if (x11) {
        x_server = test_support::silent_x_display(silent == Silent::x11_tcp);
        ASSERT_TRUE(x_server) << "every display number this test tries is taken";
        env.emplace_back("DISPLAY", x_server->name);
    }
    test_support::SilentListener& first = wayland ? compositor : *x_server->listener;

    probe::ProbeProcess p({probe::Input::terminal, env, {"XDG_RUNTIME_DIR"}});
    ASSERT_TRUE(p.started());
    // Connected to the silent display, and waiting for its answer...
    ASSERT_TRUE(eventually([&] { return first.connected(); }, patience))
        << "never connected to the silent display; reports: " << p.lines_text();
    // ...the terminal's keys count meanwhile: nothing typed there is echoed. (Its modes set only
    // once the display was given up would come just before the probe says so.)
    ASSERT_TRUE(probe::terminal_read_within(p, patience)) << "the terminal is left as it was";
    EXPECT_FALSE(said_whether_a_screen_opened(p))
        << "the terminal was left as it was until the display was given up";
    p.type("\x1b");
    EXPECT_EQ(probe::screen_opened(p, patience), std::optional<bool>(false))
        << probe::how_it_stands(p) << "; " << p.output();
    // Wayland given up on, the X display was tried next.
    if (wayland && x11) {
        EXPECT_TRUE(x_server->listener->connected());
    }
    probe::expect_ended_by_escape(p, patience);
}

INSTANTIATE_TEST_SUITE_P(, SilentDisplay,
                         ::testing::Values(SilentCase{"x11_unix_socket", Silent::x11_unix_socket},
                                           SilentCase{"x11_tcp", Silent::x11_tcp},
                                           SilentCase{"wayland", Silent::wayland},
                                           SilentCase{"wayland_then_x11", Silent::wayland_and_x11}),
                         case_test::case_name);

// Reads or writes all of `size` bytes, each wait up to a second; false on an end or an error.
bool transfer(int fd, char* data, std::size_t size, bool reading) {
    for (std::size_t done = 0; done < size;) {
        pollfd p{fd, static_cast<short>(reading ? POLLIN : POLLOUT), 0};
        if (poll(&p, 1, 1000) <= 0) return false;
        const ssize_t moved =
            reading ? read(fd, data + done, size - done) : write(fd, data + done, size - done);
        if (moved <= 0) return false;
        done += static_cast<std::size_t>(moved);
    }
    return true;
}

// A 16-bit field of the X protocol, in the byte order the client chose ('l' or 'B').
std::size_t field16(const char* at, char byte_order) {
    const auto low = static_cast<unsigned char>(byte_order == 'l' ? at[0] : at[1]);
    const auto high = static_cast<unsigned char>(byte_order == 'l' ? at[1] : at[0]);
    return static_cast<std::size_t>(high) << 8 | low;
}

std::size_t padded4(std::size_t n) {
    return (n + 3) & ~static_cast<std::size_t>(3);
}

// Passes a client's connection setup to the real X server at `server_socket` and the server's
// answer back, then hangs up on both. False when something on the way failed.
bool answer_setup_and_hang_up(int client, const std::string& server_socket) {
    std::vector<char> request(12);
    if (!transfer(client, request.data(), 12, true)) return false;
    // The header, then the authorisation's name and data, each padded to 4 bytes.
    const std::size_t rest =
        padded4(field16(&request[6], request[0])) + padded4(field16(&request[8], request[0]));
    request.resize(12 + rest);
    if (!transfer(client, request.data() + 12, rest, true)) return false;
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, server_socket.c_str(), sizeof address.sun_path - 1);
    bool answered =
        server >= 0 &&
        connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        transfer(server, request.data(), request.size(), false);
    // The answer: 8 bytes, the last two its length after them in units of 4 bytes.
    std::vector<char> answer(8);
    answered = answered && transfer(server, answer.data(), 8, true);
    if (answered) {
        const std::size_t length = 4 * field16(&answer[6], request[0]);
        answer.resize(8 + length);
        answered = transfer(server, answer.data() + 8, length, true) &&
                   transfer(client, answer.data(), answer.size(), false);
    }
    if (server >= 0) close(server);
    return answered;
}

TEST(HangingUpAfterTheSetup, IsNoWindowAndEscapeInTheTerminalEndsItSilently) {
    x11_test::X11Session x;
    ASSERT_TRUE(x.ok()) << x.error();
    const std::string server_socket = "/tmp/.X11-unix/X" + x.display_name().substr(1);
    auto hanging_up = test_support::silent_x_display(false);
    ASSERT_TRUE(hanging_up) << "every display number this test tries is taken";
    std::atomic<int> answered{0};
    std::atomic<bool> done{false};
    std::thread server([&] {
        while (!done) {
            pollfd p{hanging_up->listener->fd(), POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            const int client = hanging_up->listener->take_connection();
            if (client < 0) continue;
            if (answer_setup_and_hang_up(client, server_socket)) ++answered;
            close(client);
        }
    });
    probe::ProbeProcess p({probe::Input::terminal, {{"DISPLAY", hanging_up->name}}, {}});
    const auto opened = probe::screen_opened(p, patience);
    done = true;
    server.join();
    ASSERT_TRUE(p.started());
    EXPECT_EQ(answered.load(), 1) << "the probe's connection setup was not answered";
    ASSERT_EQ(opened, std::optional<bool>(false)) << probe::how_it_stands(p) << "; " << p.output();
    ASSERT_TRUE(probe::terminal_read_within(p, patience)) << "the terminal is left as it was";
    p.type("\x1b");
    probe::expect_ended_by_escape(p, patience);
}

// A 32-bit field of the X protocol, in the client's byte order.
std::size_t field32(const char* at, char byte_order) {
    return byte_order == 'l' ? field16(at + 2, byte_order) << 16 | field16(at, byte_order)
                             : field16(at, byte_order) << 16 | field16(at + 2, byte_order);
}

// The X request that the window's making starts with and XOpenDisplay never sends.
constexpr unsigned char intern_atom = 16;

// Passes a client's connection to the real X server at `server_socket` both ways, request by
// request, until the client asks for an atom: from then on nothing passes either way, as from a
// server stopped by SIGSTOP or a forwarding that wedged, and both stay connected until `done`.
void relay_until_an_atom(int client, const std::string& server_socket, std::atomic<bool>& done,
                         std::atomic<bool>& stalled) {
    std::vector<char> setup(12);
    if (!transfer(client, setup.data(), 12, true)) return;
    const char order = setup[0];
    const std::size_t rest =
        padded4(field16(&setup[6], order)) + padded4(field16(&setup[8], order));
    setup.resize(12 + rest);
    if (!transfer(client, setup.data() + 12, rest, true)) return;
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, server_socket.c_str(), sizeof address.sun_path - 1);
    if (server < 0 ||
        connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        !transfer(server, setup.data(), setup.size(), false)) {
        if (server >= 0) close(server);
        return;
    }
    std::vector<char> requests;  // read from the client, not yet passed on
    while (!done) {
        std::array<pollfd, 2> fds{{{client, POLLIN, 0}, {server, POLLIN, 0}}};
        if (poll(fds.data(), stalled ? 0 : fds.size(), 20) <= 0) continue;
        std::array<char, 65536> chunk{};
        if (fds[1].revents != 0) {
            const ssize_t got = read(server, chunk.data(), chunk.size());
            if (got <= 0 || !transfer(client, chunk.data(), static_cast<std::size_t>(got), false))
                break;
        }
        if (fds[0].revents == 0) continue;
        const ssize_t got = read(client, chunk.data(), chunk.size());
        if (got <= 0) break;
        requests.insert(requests.end(), chunk.data(), chunk.data() + got);
        // Whole requests only: 4 bytes of header, the length in units of 4 after the opcode
        // and a byte (0: a big request, its length in the 4 bytes after).
        std::size_t whole = 0;
        while (requests.size() - whole >= 4) {
            const char* at = requests.data() + whole;
            if (static_cast<unsigned char>(at[0]) == intern_atom) {
                stalled = true;
                break;
            }
            const std::size_t units = field16(at + 2, order);
            if (units == 0 && requests.size() - whole < 8) break;
            const std::size_t length = 4 * (units != 0 ? units : field32(at + 4, order));
            if (length < 4 || requests.size() - whole < length) break;
            whole += length;
        }
        if (!transfer(server, requests.data(), whole, false)) break;
        requests.erase(requests.begin(), requests.begin() + static_cast<std::ptrdiff_t>(whole));
    }
    close(server);
}

TEST(StoppingOnceTheDisplayIsOpen, TheTerminalKeepsTheKeysAndEscapeEndsItSilently) {
    x11_test::X11Session x;
    ASSERT_TRUE(x.ok()) << x.error();
    const std::string server_socket = "/tmp/.X11-unix/X" + x.display_name().substr(1);
    auto stopping = test_support::silent_x_display(false);
    ASSERT_TRUE(stopping) << "every display number this test tries is taken";
    std::atomic<bool> done{false};
    std::atomic<bool> stalled{false};
    std::thread relay([&] {
        int client = -1;
        while (!done && client < 0) {
            pollfd p{stopping->listener->fd(), POLLIN, 0};
            if (poll(&p, 1, 20) > 0) client = stopping->listener->take_connection();
        }
        if (client < 0) return;
        relay_until_an_atom(client, server_socket, done, stalled);
        close(client);
    });
    probe::ProbeProcess p({probe::Input::terminal, {{"DISPLAY", stopping->name}}, {}});
    ASSERT_TRUE(p.started());
    const auto opened = probe::screen_opened(p, patience);
    const bool held = eventually([&] { return stalled.load(); }, patience);
    if (!held) {
        done = true;
        relay.join();
    }
    ASSERT_EQ(opened, std::optional<bool>(true)) << probe::how_it_stands(p) << "; " << p.output();
    ASSERT_TRUE(held) << "the window's first request never came";
    ASSERT_TRUE(probe::terminal_read_within(p, patience)) << "the terminal is left as it was";
    p.type("\x1b");
    probe::expect_ended_by_escape(p, patience);
    done = true;
    relay.join();
}

// The display (a server's or a compositor's process) stopped under a window that has the keys:
// the terminal has them within the patience. Then either Escape typed there ends the run, or
// the display goes on, the window has the keys back, and Escape typed into it
// (`escape_into_window`) ends the run.
template <typename TypeEscape>
void expect_the_keys_to_follow_a_stopped_display(probe::ProbeProcess& p, pid_t display,
                                                 bool resumed, TypeEscape escape_into_window) {
    ASSERT_EQ(kill(display, SIGSTOP), 0);
    struct GoesOn {
        pid_t display;
        ~GoesOn() { kill(display, SIGCONT); }
    } goes_on{display};
    ASSERT_TRUE(probe::terminal_read_within(p, patience))
        << "a window on a stopped display kept the keys: " << probe::how_it_stands(p);
    if (!resumed) {
        p.type("\x1b");
        probe::expect_ended_by_escape(p, patience);
        return;
    }
    ASSERT_EQ(kill(display, SIGCONT), 0);
    EXPECT_TRUE(
        eventually([&] { return !probe::keys_from_terminal(p.terminal_modes()); }, patience))
        << "the window never took the keys back: " << probe::how_it_stands(p);
    escape_into_window();
    probe::expect_ended_by_escape(p, patience);
}

// A server stopped (SIGSTOP) once the window is up and has the keys, while the probe draws: the
// window's thread waits on it (for a picture the server is still to read, or inside a call that
// sends one), and a window that reads no keys must not keep them. The terminal has them within
// a few seconds; once the server goes on, the window has them again.
struct StoppedServerCase {
    const char* name;
    bool shared_memory;  // the picture shown through MIT-SHM, or sent down the socket
    bool resumed;        // the server goes on before Escape is typed
};

class StoppedServer : public ::testing::TestWithParam<StoppedServerCase> {};

TEST_P(StoppedServer, LeavesTheKeysToTheTerminalUntilItAnswersAgain) {
    const StoppedServerCase c = GetParam();
    x11_test::ServerOptions server;
    if (!c.shared_memory) server.extra_arguments = {"-extension", "MIT-SHM"};
    x11_test::X11Session x(server);
    ASSERT_TRUE(x.ok()) << x.error();
    probe::ProbeProcess p(
        {probe::Input::terminal, {{"DISPLAY", x.display_name()}, {"PROBE_FRAME_MS", "18"}}, {}});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(probe::screen_opened(p, patience), std::optional<bool>(true)) << p.output();
    const auto window = x.find_window("facility_probe", patience);
    ASSERT_TRUE(window);
    ASSERT_TRUE(x.focus_window(*window));
    ASSERT_TRUE(x.tap_key("a", 20ms));
    ASSERT_TRUE(p.wait_for("key 61", patience)) << "the window never took a key";
    ASSERT_FALSE(probe::keys_from_terminal(p.terminal_modes())) << "the window has the keys";

    expect_the_keys_to_follow_a_stopped_display(p, x.server_pid(), c.resumed,
                                                [&] { ASSERT_TRUE(x.tap_key("Escape", 20ms)); });
}

INSTANTIATE_TEST_SUITE_P(, StoppedServer,
                         ::testing::Values(StoppedServerCase{"shared_memory", true, false},
                                           StoppedServerCase{"shared_memory_resumed", true, true},
                                           StoppedServerCase{"socket", false, false},
                                           StoppedServerCase{"socket_resumed", false, true}),
                         case_test::case_name);

// The probe on sway nested in an X server, for a keyboard that stays (a headless sway has one
// only while wtype types), drawing frames; once it has read a key from that keyboard.
class NestedSway : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!x11_test::installed("sway")) GTEST_SKIP() << "sway is not installed";
        const auto user = test_support::unused_user();
        if (!user) GTEST_SKIP() << "needs root, to run sway as a regular user";
        const std::filesystem::path probe_copy = copies_.copy_runnable(FACILITY_PROBE);
        ASSERT_FALSE(probe_copy.empty());
        ASSERT_TRUE(x.ok()) << x.error();
        sway = std::make_unique<x11_test::SwaySession>(
            user->uid, user->gid, x11_test::SwayOptions{1, x.display_name(), {}});
        ASSERT_TRUE(sway->ok()) << sway->error();
        // Keys go to sway's window, which covers the screen, by the pointer.
        ASSERT_TRUE(x.focus_root(x11_test::X11Session::RootFocus::pointer_root));
        ASSERT_TRUE(x.move_pointer(x11_test::SwaySession::output_width / 2,
                                   x11_test::SwaySession::output_height / 2));
        probe::Options options{probe::Input::terminal, {{"PROBE_FRAME_MS", "18"}}, {}};
        for (const auto& [name, value] : sway->client_env())
            options.set_env.emplace_back(name, value);
        options.set_env.emplace_back("HOME", copies_.path().string());
        options.run_as = sway->user();
        options.executable = probe_copy.string();
        p = std::make_unique<probe::ProbeProcess>(options);
        ASSERT_TRUE(p->wait_for("ready 1", patience)) << p->lines_text() << p->output();
        ASSERT_TRUE(type_into_window("a", "key 61")) << "the window never took a key";
        ASSERT_FALSE(window_lacks_the_keys()) << "the window has the keys";
    }

    // Taps `key` until the probe reports `report`: a key is lost while sway moves the keyboard's
    // focus to the window (its first map, a workspace shown).
    bool type_into_window(const char* key, const std::string& report) {
        for (int tries = 0; tries < 30; ++tries) {
            if (!x.tap_key(key, 20ms)) return false;
            if (p->wait_for(report, 300ms)) return true;
        }
        return false;
    }

    bool window_lacks_the_keys() { return probe::keys_from_terminal(p->terminal_modes()); }

    test_support::SharedFolder copies_{"unicorn-probe-nested-sway"};
    x11_test::X11Session x;
    std::unique_ptr<x11_test::SwaySession> sway;
    std::unique_ptr<probe::ProbeProcess> p;
};

// A stopped compositor sends no frame callbacks, as it sends none to a hidden window: the
// probe's window asks whether it is there, and until it answers the terminal has the keys.
class StoppedCompositor : public NestedSway, public ::testing::WithParamInterface<bool> {};

TEST_P(StoppedCompositor, LeavesTheKeysToTheTerminalUntilItAnswersAgain) {
    expect_the_keys_to_follow_a_stopped_display(*p, sway->pid(), GetParam(), [&] {
        ASSERT_TRUE(type_into_window("Escape", "key 1B")) << probe::how_it_stands(*p);
    });
}

INSTANTIATE_TEST_SUITE_P(, StoppedCompositor, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& resumed) {
                             return std::string(resumed.param ? "sway_resumed" : "sway");
                         });

// A compositor that stalls for less than the window gives it (2 s: its frames stop, and the
// sync it is asked after a second is answered late) leaves the keys in the window throughout.
TEST_F(NestedSway, ABriefStallLeavesTheKeysInTheWindow) {
    ASSERT_EQ(kill(sway->pid(), SIGSTOP), 0);
    std::this_thread::sleep_for(2s);
    ASSERT_EQ(kill(sway->pid(), SIGCONT), 0);
    const auto until = std::chrono::steady_clock::now() + 6s;
    while (std::chrono::steady_clock::now() < until) {
        ASSERT_FALSE(window_lacks_the_keys())
            << "a compositor that answered within the time given lost the window its keys";
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(type_into_window("Escape", "key 1B")) << probe::how_it_stands(*p);
    probe::expect_ended_by_escape(*p, patience);
}

// Connections to the Unix socket `path` that nobody takes, until its listener's queue is full:
// a further connect() then waits for as long as the listener takes none (and, not waiting,
// fails with EAGAIN at once). Empty when the queue never filled.
std::vector<int> fill_queue(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    std::vector<int> waiting;
    for (int i = 0; i < 4096; ++i) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) break;
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            waiting.push_back(fd);
            continue;
        }
        const bool full = errno == EAGAIN;
        close(fd);
        if (full) return waiting;
        break;
    }
    for (const int fd : waiting)
        close(fd);
    return {};
}

TEST(CompositorWithAFullQueue, IsGivenUpAndEscapeTypedInTheTerminalEndsItSilently) {
    const test_support::TempDir runtime_dir("full-runtime");
    ASSERT_FALSE(runtime_dir.path().empty());
    test_support::SilentListener compositor;
    const std::string path = (runtime_dir.path() / "wayland-full").string();
    ASSERT_TRUE(compositor.listen_at_path(path));
    const std::vector<int> waiting = fill_queue(path);
    ASSERT_FALSE(waiting.empty()) << "the compositor's queue of connections never filled";
    probe::ProbeProcess p(
        {probe::Input::terminal,
         {{"XDG_RUNTIME_DIR", runtime_dir.path().string()}, {"WAYLAND_DISPLAY", "wayland-full"}},
         {}});
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(probe::terminal_read_within(p, patience)) << "the terminal is left as it was";
    p.type("\x1b");
    EXPECT_EQ(probe::screen_opened(p, patience), std::optional<bool>(false))
        << probe::how_it_stands(p) << "; " << p.output();
    probe::expect_ended_by_escape(p, patience);
    for (const int fd : waiting)
        close(fd);
}

}  // namespace
