// The console backend: with no window, keys come from standard input. A terminal is put in
// non-canonical no-echo mode for the run (see terminal_mode.h); a pipe or file is read as it is.
// A thread of its own waits on the input and turns its bytes into key codes and held keys.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <new>

#include "gfx/backend.h"
#include "gfx/console/terminal_mode.h"
#include "gfx/keys/terminal_keys.h"
#include "gfx/os/backend_thread.h"
#include "gfx/os/steady_clock.h"
#include "gfx/platforms/backend_starts.h"
#include "gfx/spare_room.h"

namespace gfx {
namespace {

// A terminal reports presses and auto-repeats but never releases, so a key counts as held for
// this long after its last press or repeat. Auto-repeat runs at 25-33 a second on common
// settings (30-40 ms apart); 100 ms spans two or three repeats, so a held key stays held
// through the jitter of a slow connection, while a single tap reads held for about the time a
// finger is on the key (5 frames of the animation). Between the first press and the first
// repeat (the repeat delay, 250-660 ms) the key does read released for a while: nothing in the
// byte stream tells a held key from a tapped one until the repeats start.
constexpr std::int64_t hold_ms = 100;

// How soon to try again when the program holds the screen lock.
constexpr std::int64_t retry_ms = 10;

// How often to look whether a run continued in the background is back in the foreground.
constexpr std::int64_t foreground_check_ms = 100;

class ConsoleBackend final : public Backend {
  public:
    explicit ConsoleBackend(ScreenLink& link) : link_(link) {}

    // Made with new (std::nothrow): the terminal is the way out when the heap has no room, so
    // the reader has room kept aside, and needs none while it reads.
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
        return spare.allocate(size);
    }
    static void operator delete(void* block) noexcept { spare.release(block); }

    ~ConsoleBackend() override {
        if (terminal_) terminal_->wake_on_continue(no_wake_signal);  // before it is closed
        thread_.stop();
        terminal_.reset();  // the terminal's modes back, after the last read
    }

    void start() {
        // Asked before anything opens a descriptor: with standard input closed, the thread's
        // wake signal would become fd 0.
        const bool stdin_open = fcntl(STDIN_FILENO, F_GETFD) != -1;
        // Before the thread starts reading, so that nothing typed from now on is echoed.
        if (stdin_open) terminal_ = TerminalMode::enter(STDIN_FILENO);
        // A terminal whose modes we cannot change is not read: its keys would come a line at a
        // time, echoed. One of ours is read only while we are in its foreground (see step).
        reading_ = stdin_open && (terminal_ != nullptr || !isatty(STDIN_FILENO));
        threaded_ = thread_.start([this](BackendThread& thread) {
            thread.ready(true);
            while (step(true)) {
            }
        });
        if (threaded_ && terminal_) terminal_->wake_on_continue(thread_.signal());
    }

    // Without a thread of our own the keys are read here, on the program's thread, whenever it
    // asks for them: Escape still ends the run.
    void pump() override {
        if (!threaded_) step(false);
    }

    void give_back() override {
        if (terminal_) TerminalMode::give_back_now();
    }

  private:
    // Reads what input there is, waiting for it (up to the next deadline) when `wait`, and
    // hands the keys to the program. False when asked to stop or the wait failed.
    bool step(bool wait) {
        // The wake signal also comes with each SIGCONT (see terminal_mode.h). A negative
        // descriptor (no thread of ours) is skipped by poll.
        std::array<pollfd, 2> fds{};
        fds[0] = {static_cast<int>(thread_.signal()), POLLIN, 0};
        fds[1] = {STDIN_FILENO, POLLIN, 0};
        // In the background the terminal's input is the shell's: reading it would stop us.
        const nfds_t count = reading_ && ours_now() ? 2 : 1;
        const int ready = poll(fds.data(), count, wait ? timeout_ms(steady_ms()) : 0);
        if (ready < 0 && errno != EINTR) return false;
        if (ready > 0 && fds[0].revents != 0) {
            if (thread_.stopping()) return false;
            thread_.drain();
        }
        const std::int64_t now = steady_ms();
        if (terminal_) terminal_->retake_if_foreground();
        keys_.clear();
        if (count == 2 && ready > 0 && fds[1].revents != 0 && ours_now())
            reading_ = read_input(now, keys_);
        if (reading_)
            expire_terminal_input(parser_, now, keys_);
        else
            finish_terminal_input(parser_, keys_);
        for (const TerminalKey& key : keys_)
            take(key, now);
        publish(now);
        return true;
    }

    // Whether the terminal (if any) is ours at this moment: continued in the background since
    // the poll, it is not.
    bool ours_now() const { return !terminal_ || !terminal_->waiting_for_foreground(); }

    // Reads what is there; false once the input has ended (or failed, or was never open).
    bool read_input(std::int64_t now, TerminalKeys& keys) {
        std::array<unsigned char, max_terminal_bytes> buffer{};
        const ssize_t got = read(STDIN_FILENO, buffer.data(), buffer.size());
        if (got < 0) return errno == EINTR || errno == EAGAIN;
        if (got == 0) return false;
        feed_terminal_bytes(parser_, std::span(buffer.data(), static_cast<std::size_t>(got)), now,
                            keys);
        return true;
    }

    void take(const TerminalKey& key, std::int64_t now) {
        if (!key.code.empty()) link_.typed(key.code);
        if (key.scancode > 0 && key.scancode < scancode_count)
            pressed_at_[static_cast<std::size_t>(key.scancode)] = now;
    }

    // Hands queued codes and the held table to the program, if the lock is free right now.
    void publish(std::int64_t now) {
        std::array<bool, scancode_count> held{};
        for (std::size_t i = 0; i < held.size(); ++i)
            held[i] = pressed_at_[i] >= 0 && now < pressed_at_[i] + hold_ms;
        link_.hold_keys(held);
        published_ = link_.hand_over_keys();
    }

    // How long poll may wait: until a held key lapses, a lone Escape is due, or a retry.
    int timeout_ms(std::int64_t now) const {
        std::int64_t wake = -1;
        const auto sooner = [&wake](std::int64_t t) {
            if (t >= 0 && (wake < 0 || t < wake)) wake = t;
        };
        sooner(terminal_input_deadline(parser_));
        if (!published_) sooner(now + retry_ms);
        if (terminal_ && terminal_->waiting_for_foreground()) sooner(now + foreground_check_ms);
        for (const std::int64_t pressed : pressed_at_) {
            if (pressed >= 0 && now < pressed + hold_ms) sooner(pressed + hold_ms);
        }
        if (wake < 0) return -1;
        return static_cast<int>(std::clamp<std::int64_t>(wake - now, 0, 1000));
    }

    ScreenLink& link_;
    bool threaded_ = false;
    bool reading_ = false;
    TerminalKeys keys_;
    std::unique_ptr<TerminalMode> terminal_;
    TerminalKeyParser parser_;
    std::array<std::int64_t, scancode_count> pressed_at_ = make_unpressed();
    bool published_ = true;
    // Last, so that the thread has stopped before any member it uses goes.
    BackendThread thread_;

    static std::array<std::int64_t, scancode_count> make_unpressed() {
        std::array<std::int64_t, scancode_count> times{};
        times.fill(-1);
        return times;
    }

    static SpareRoom<ConsoleBackend> spare;
};

SpareRoom<ConsoleBackend> ConsoleBackend::spare;

}  // namespace

std::unique_ptr<Backend> start_console_backend(ScreenLink& link) {
    std::unique_ptr<ConsoleBackend> backend(new (std::nothrow) ConsoleBackend(link));
    if (backend) backend->start();
    return backend;
}

}  // namespace gfx
