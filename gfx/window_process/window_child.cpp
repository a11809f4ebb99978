#include "gfx/window_process/window_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

#include "gfx/os/steady_clock.h"
#include "gfx/screen_link.h"
#include "gfx/window/answer_patience.h"
#include "gfx/window_process/window_messages.h"

// A sanitizer's own function, there only in a sanitized process: there the child keeps standard
// error, so that a sanitizer's report of a fault of ours reaches the terminal. Looked for when
// the program runs rather than known when the facility is built: a sanitized program that links
// an unsanitized build of the facility keeps its reports too.
extern "C" void __sanitizer_set_report_fd(void* fd) __attribute__((weak));

namespace gfx {
namespace {

// How often the backend's state is looked at: often until its display has answered, which the
// program waits for to give the window the keys (for answer_patience_ms at most: a display that
// takes longer is given up), and rarely after that (a keyboard that comes or goes, a keymap).
constexpr int state_poll_while_starting_ms = 5;
constexpr int state_poll_ms = 100;
// A look at the backend this long after the one before means this process did not run between
// them (the whole program stopped by job control, or starved): whatever the window waited for
// meanwhile, the display is not to blame for the time.
constexpr std::int64_t look_gap_ms = 1000;

int parent_socket = -1;

// The display went away: the program's side ends the run as lost.
void report_lost_display() {
    WindowMessage lost;
    lost.kind = WindowMessage::Kind::lost;
    send_message(parent_socket, lost);
    _exit(display_lost_exit_status);
}

// Closes every descriptor from 3 up but `keep`.
void close_all_but(int keep) {
    if (keep > 3) close_range(3, static_cast<unsigned>(keep) - 1, 0);
    close_range(static_cast<unsigned>(keep) + 1, ~0u, 0);
}

// The child owns nothing of the program's: not its terminal, which the libraries' messages must
// never reach, nor its descriptors, nor its signal handlers; and it goes when the program goes.
bool leave_the_program(int socket, pid_t program) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != program) return false;  // the program ended before the line above
    for (int sig = 1; sig < NSIG; ++sig) {
        if (sig != SIGKILL && sig != SIGSTOP) signal(sig, SIG_DFL);
    }
    // A write to a closed socket then fails instead of ending the process (the X11 backend reads
    // that failure as a lost display).
    signal(SIGPIPE, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    close_all_but(socket);
    const int nothing = open("/dev/null", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (nothing < 0) return false;
    // Standard error too, but for the protocol trace that WAYLAND_DEBUG asks libwayland for, and
    // in a sanitized build.
    const char* trace = std::getenv("WAYLAND_DEBUG");
    const bool keep_errors =
        (trace != nullptr && trace[0] != '\0') || __sanitizer_set_report_fd != nullptr;
    const int last_silenced = keep_errors ? 1 : 2;
    for (int fd = 0; fd <= last_silenced; ++fd) {
        if (dup2(nothing, fd) < 0) return false;
    }
    if (nothing > 2) close(nothing);
    parent_socket = socket;
    return true;
}

struct Relay {
    int socket;
    SharedFrame& shared;
    Screen& screen;
    Backend& backend;
    bool answering_sent = false;
    bool delivers_sent = false;
    bool state_sent = false;
    std::int64_t starting_until_ms = steady_ms() + answer_patience_ms;
    std::int64_t last_look_ms = steady_ms();
    std::int64_t running_since_ms = steady_ms();   // since the last gap between looks
    std::array<bool, scancode_count> held_sent{};  // under the screen's lock
};

// Whether the display has kept the window's thread waiting for answer_patience_ms of the time
// this process ran: a stopped server, or a library that lost the reply it waits for (libxcb
// does, when it has no memory to read it), would hold the keys in a window that reads none.
bool kept_waiting(Relay& relay) {
    const std::int64_t now = steady_ms();
    if (now - relay.last_look_ms > look_gap_ms) relay.running_since_ms = now;
    relay.last_look_ms = now;
    const std::int64_t since = relay.backend.waiting_on_display_since_ms();
    return since != 0 && now - std::max(since, relay.running_since_ms) >= answer_patience_ms;
}

bool send_state(Relay& relay) {
    const bool answering = relay.backend.answering() && !kept_waiting(relay);
    const bool delivers = relay.backend.delivers_keys();
    if (relay.state_sent && answering == relay.answering_sent && delivers == relay.delivers_sent)
        return true;
    WindowMessage state;
    state.kind = WindowMessage::Kind::state;
    state.answering = answering;
    state.delivers_keys = delivers;
    relay.answering_sent = answering;
    relay.delivers_sent = delivers;
    relay.state_sent = true;
    return send_message(relay.socket, state);
}

// The keys the backend has just handed over, sent on at once from its own thread, under the
// screen's lock, in one message: what the program's side is to repeat in one hand-over.
void send_keys(void* context) {
    Relay& relay = *static_cast<Relay*>(context);
    Screen& screen = relay.screen;
    if (screen.held == relay.held_sent && screen.keys.count == 0) return;
    WindowMessage message;
    message.kind = WindowMessage::Kind::keys;
    for (std::size_t i = 0; i < screen.held.size(); ++i)
        message.held[i] = screen.held[i];
    while (screen.keys.count > 0 && message.code_count < message.codes.size()) {
        const std::string code = pop_key_code(screen.keys);
        const std::size_t length = std::min(code.size(), message.codes[0].size());
        message.code_lengths[message.code_count] = static_cast<std::uint8_t>(length);
        std::memcpy(message.codes[message.code_count].data(), code.data(), length);
        ++message.code_count;
    }
    send_message(relay.socket, message);
    relay.held_sent = screen.held;
}

// Rows the program's side put in the shared memory, into the framebuffer as the program's own
// drawing would go: under the lock, and the unlock wakes the backend to show them.
bool take_rows(Relay& relay, const WindowMessage& frame) {
    Image& framebuffer = relay.screen.framebuffer;
    const int first = std::max(frame.first_row, 0);
    const int last = std::min(frame.last_row, framebuffer.height - 1);
    lock(relay.screen);
    if (first <= last) {
        const std::size_t row = static_cast<std::size_t>(framebuffer.width);
        std::memcpy(framebuffer.pixels.data() + row * static_cast<std::size_t>(first),
                    shared_rows(&relay.shared) + row * static_cast<std::size_t>(first),
                    row * static_cast<std::size_t>(last - first + 1) * sizeof(Pixel));
    }
    unlock(relay.screen, first <= last ? RowSpan{first, last} : RowSpan{});
    // Told only when it waits to write the next ones, which it seldom does: a message a frame
    // would cost each side a wake.
    relay.shared.rows_in_use.store(0);
    if (relay.shared.program_waits.exchange(0) == 0) return true;
    WindowMessage taken;
    taken.kind = WindowMessage::Kind::frame_taken;
    return send_message(relay.socket, taken);
}

bool obey(Relay& relay, const WindowMessage& message) {
    return message.kind != WindowMessage::Kind::frame || take_rows(relay, message);
}

// Until the program's side closes its end (or is gone).
void relay_until_closed(Relay& relay) {
    for (;;) {
        if (!send_state(relay)) return;
        pollfd fd{relay.socket, POLLIN, 0};
        const bool settled = relay.answering_sent || steady_ms() > relay.starting_until_ms;
        const int timeout = settled ? state_poll_ms : state_poll_while_starting_ms;
        if (poll(&fd, 1, timeout) < 0 && errno != EINTR) return;
        if (fd.revents == 0) continue;
        WindowMessage message;
        if (!receive_message(relay.socket, message) || !obey(relay, message)) return;
    }
}

}  // namespace

void run_window_process(int program, int socket, SharedFrame* shared, int width, int height,
                        StartBackend start) {
    if (!leave_the_program(socket, program)) _exit(0);
    WindowMessage started;
    started.kind = WindowMessage::Kind::started;
    // A process of its own: whatever it could not have, it says so and ends.
    try {
        Screen shown;
        std::unique_ptr<Image> framebuffer = make_image(width, height, screen_black);
        if (!framebuffer) {
            send_message(socket, started);
            _exit(0);
        }
        shown.framebuffer = std::move(*framebuffer);
        mark_rows(shown, RowSpan{0, height - 1});
        shown.lock_held_elsewhere = &shared->program_holds_lock;
        ScreenLink link(shown, report_lost_display);
        std::unique_ptr<Backend> backend = start(link);
        started.opened = backend != nullptr;
        if (!send_message(socket, started) || !backend) _exit(0);
        Relay relay{socket, *shared, shown, *backend};
        {
            std::lock_guard guard(shown.lock);
            shown.keys_wake = PresentWake{&send_keys, &relay};
            send_keys(&relay);  // those handed over before
        }
        relay_until_closed(relay);
        // The window goes as its backend would in the program: closed, its connection too.
        backend.reset();
    } catch (const std::exception&) {
        send_message(socket, started);
    }
    _exit(0);
}

}  // namespace gfx
