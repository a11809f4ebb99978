#include "gfx/window_process/window_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

#include "gfx/os/backend_thread.h"
#include "gfx/os/readable.h"
#include "gfx/os/steady_clock.h"
#include "gfx/window/answer_patience.h"
#include "gfx/window_process/window_child.h"
#include "gfx/window_process/window_messages.h"

namespace gfx {
namespace {

constexpr int retry_ms = 10;  // how soon to try again when the program held the lock
// How often a child that has not copied the rows sent is looked at: it has answer_patience_ms.
constexpr int stuck_check_ms = 100;

// The child and what the program shares with it; gives them back when it goes.
struct Child {
    pid_t pid = -1;
    int socket = -1;
    SharedFrame* shared = nullptr;
    std::size_t shared_bytes = 0;

    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { end(); }

    // Lets the child close its window and end; one that does not within answer_patience_ms
    // (stuck inside a library, or on a display that stopped answering) is killed, which closes
    // its connections all the same.
    void end() {
        if (socket >= 0) {
            shutdown(socket, SHUT_WR);
            if (pid > 0) {
                const std::int64_t deadline = steady_ms() + answer_patience_ms;
                WindowMessage ignored;
                // Its end of the socket closes when it does.
                while (wait_readable(socket, static_cast<int>(std::max<std::int64_t>(
                                                 deadline - steady_ms(), 0))) &&
                       receive_message(socket, ignored)) {
                }
            }
            close(socket);
            socket = -1;
        }
        if (pid > 0) {
            if (waitpid(pid, nullptr, WNOHANG) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
            pid = -1;
        }
        if (shared != nullptr) {
            shared->~SharedFrame();
            munmap(shared, shared_bytes);
        }
        shared = nullptr;
    }
};

class WindowProcessBackend final : public Backend {
  public:
    explicit WindowProcessBackend(ScreenLink& link) : link_(link) {}

    ~WindowProcessBackend() override {
        link_.show_lock_in(nullptr);
        thread_.stop();
        child_.end();
    }

    bool delivers_keys() const override { return delivers_keys_ && !gone_; }
    bool answering() const override { return answering_ && !gone_; }

    // The child, started; then the thread that speaks with it. False when either cannot be had
    // or the child's backend did not start.
    bool start(StartBackend start_backend) {
        const std::size_t pixels =
            static_cast<std::size_t>(link_.width()) * static_cast<std::size_t>(link_.height());
        child_.shared_bytes = shared_rows_offset + pixels * sizeof(Pixel);
        void* shared = mmap(nullptr, child_.shared_bytes, PROT_READ | PROT_WRITE,
                            MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED) return false;
        child_.shared = new (shared) SharedFrame;
        std::array<int, 2> ends{};
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends.data()) != 0) return false;
        child_.socket = ends[0];
        const pid_t program = getpid();
        const pid_t pid = fork();
        if (pid == 0) {
            run_window_process(program, ends[1], child_.shared, link_.width(), link_.height(),
                               start_backend);
        }
        close(ends[1]);
        if (pid < 0) return false;
        child_.pid = pid;
        if (!wait_readable(child_.socket, window_start_patience_ms)) {
            kill(pid, SIGKILL);  // stuck: it would not hear that it is to end
            return false;
        }
        WindowMessage started;
        if (!receive_message(child_.socket, started) ||
            started.kind != WindowMessage::Kind::started || started.opened == 0)
            return false;
        if (!thread_.start([this](BackendThread& thread) {
                thread.ready(true);
                run();
            }))
            return false;
        link_.set_wake(PresentWake{&BackendThread::wake_thread, &thread_});
        link_.show_lock_in(&child_.shared->program_holds_lock);
        return true;
    }

  private:
    void run() {
        while (!thread_.stopping()) {
            std::array<pollfd, 2> fds{};
            fds[0] = {static_cast<int>(thread_.signal()), POLLIN, 0};
            fds[1] = {gone_ ? -1 : child_.socket, POLLIN, 0};
            const bool retry = link_.keys_waiting() || frame_held_back_;
            int timeout = retry ? retry_ms : -1;
            if (waiting_since_ms_ >= 0) timeout = retry ? retry_ms : stuck_check_ms;
            poll(fds.data(), fds.size(), timeout);
            if ((fds[0].revents & POLLIN) != 0) thread_.drain();
            if (thread_.stopping()) break;
            if (fds[1].revents != 0) hear_child();
            end_if_stuck();
            link_.hand_over_keys();
            send_frame();
        }
    }

    // One message from the child; a child that is gone leaves the keys to the terminal.
    void hear_child() {
        WindowMessage message;
        if (!receive_message(child_.socket, message)) {
            gone_ = true;
            return;
        }
        switch (message.kind) {
            case WindowMessage::Kind::state:
                answering_ = message.answering != 0;
                delivers_keys_ = message.delivers_keys != 0;
                break;
            case WindowMessage::Kind::keys: {
                std::array<bool, scancode_count> held{};
                for (std::size_t i = 0; i < held.size(); ++i)
                    held[i] = message.held[i] != 0;
                link_.hold_keys(held);
                for (std::size_t i = 0; i < message.code_count; ++i)
                    link_.typed(std::string_view(message.codes[i].data(), message.code_lengths[i]));
                break;
            }
            case WindowMessage::Kind::frame_taken:  // the frame loop sends the next
                break;
            case WindowMessage::Kind::lost:
                link_.display_lost();
            default:
                break;
        }
    }

    // A child that has not copied the rows sent for answer_patience_ms is stuck (stopped, or
    // starved for that long): it is ended, its window goes, and the terminal has the keys.
    void end_if_stuck() {
        const std::int64_t now = steady_ms();
        // A gap since the last look means this thread did not run either (the whole program was
        // stopped, by job control say): the child has its patience again from now.
        if (now - last_look_ms_ > 2 * stuck_check_ms && waiting_since_ms_ >= 0)
            waiting_since_ms_ = now;
        last_look_ms_ = now;
        if (gone_ || waiting_since_ms_ < 0) return;
        if (now - waiting_since_ms_ < answer_patience_ms) return;
        kill(child_.pid, SIGKILL);  // its socket then closes: gone
        waiting_since_ms_ = -1;
    }

    // Whether the child has copied out the rows sent last; if not, it is to say when it has.
    bool rows_free() {
        SharedFrame& shared = *child_.shared;
        if (shared.rows_in_use.load() == 0) return true;
        shared.program_waits.store(1);
        // It may have copied them just before it could see that we wait.
        if (shared.rows_in_use.load() == 0) {
            shared.program_waits.store(0);
            return true;
        }
        if (waiting_since_ms_ < 0) waiting_since_ms_ = steady_ms();
        return false;
    }

    // The rows the program completed since the last frame, into the shared memory once the
    // child has copied the last ones out of it.
    void send_frame() {
        if (gone_ || !rows_free()) return;
        waiting_since_ms_ = -1;
        RowSpan rows;
        frame_held_back_ =
            !link_.take_frame([this, &rows](const Image& framebuffer, RowSpan fresh) {
                rows = fresh;
                if (rows.empty()) return;
                const std::size_t row = static_cast<std::size_t>(framebuffer.width);
                const std::size_t first = row * static_cast<std::size_t>(rows.first_row);
                std::memcpy(shared_rows(child_.shared) + first, framebuffer.pixels.data() + first,
                            row * static_cast<std::size_t>(rows.last_row - rows.first_row + 1) *
                                sizeof(Pixel));
            });
        if (rows.empty()) return;
        WindowMessage frame;
        frame.kind = WindowMessage::Kind::frame;
        frame.first_row = rows.first_row;
        frame.last_row = rows.last_row;
        child_.shared->rows_in_use.store(1);
        if (!send_message(child_.socket, frame)) lose_child();
    }

    // A child that can no longer be told anything. What it said before it went is heard first:
    // its last word may be that the display was lost, which ends the run with its status,
    // where a child merely gone leaves the keys to the terminal.
    void lose_child() {
        pollfd fd{child_.socket, POLLIN, 0};
        while (!gone_ && poll(&fd, 1, 0) > 0)
            hear_child();
        gone_ = true;
    }

    ScreenLink& link_;
    Child child_;
    std::atomic<bool> answering_{false};
    std::atomic<bool> delivers_keys_{false};
    std::atomic<bool> gone_{false};
    std::int64_t waiting_since_ms_ = -1;  // since when the child has not copied the rows sent
    std::int64_t last_look_ms_ = 0;       // when end_if_stuck last looked
    bool frame_held_back_ = false;  // the program held the lock when the frame was to be taken
    // Last, so that the thread has stopped before any member it uses goes.
    BackendThread thread_;
};

}  // namespace

std::unique_ptr<Backend> start_in_window_process(ScreenLink& link, StartBackend start) {
    if (link.width() <= 0 || link.height() <= 0) return nullptr;
    std::unique_ptr<WindowProcessBackend> backend(new (std::nothrow) WindowProcessBackend(link));
    if (!backend || !backend->start(start)) return nullptr;
    return backend;
}

}  // namespace gfx
