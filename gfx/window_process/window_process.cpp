#include "gfx/window_process/window_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string_view>

#include "gfx/os/backend_thread.h"
#include "gfx/window/answer_patience.h"
#include "gfx/window_process/window_child.h"
#include "gfx/window_process/window_messages.h"

namespace gfx {
namespace {

constexpr int retry_ms = 10;  // how soon to try again when the program held the lock

long now_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000 + now.tv_nsec / 1'000'000;
}

// Waits up to `timeout_ms` for `socket` to be readable (or closed); false if it never was.
bool wait_readable(int socket, int timeout_ms) {
    const long deadline = now_ms() + timeout_ms;
    for (;;) {
        pollfd fd{socket, POLLIN, 0};
        const long left = deadline - now_ms();
        if (left < 0) return false;
        const int ready = poll(&fd, 1, static_cast<int>(left));
        if (ready > 0) return true;
        if (ready == 0) return false;
        if (errno != EINTR) return false;
    }
}

// The child and what the program shares with it; gives them back when it goes.
struct Child {
    pid_t pid = -1;
    int socket = -1;
    // The child's answer to the program's lock, which the backend's thread hears.
    std::mutex lock_answer_mutex;
    std::condition_variable lock_answered;
    bool lock_held = false;
    bool lock_unanswered = false;  // once: the child is stuck, and is ended
    Pixel* shared = nullptr;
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
                const long deadline = now_ms() + answer_patience_ms;
                WindowMessage ignored;
                // Its end of the socket closes when it does.
                while (wait_readable(socket, static_cast<int>(deadline - now_ms())) &&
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
        if (shared != nullptr) munmap(shared, shared_bytes);
        shared = nullptr;
    }
};

class WindowProcessBackend final : public Backend {
  public:
    explicit WindowProcessBackend(ScreenLink& link) : link_(link) {}

    ~WindowProcessBackend() override {
        link_.set_lock_mirror(LockMirror{});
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
        child_.shared_bytes = pixels * sizeof(Pixel);
        void* shared = mmap(nullptr, child_.shared_bytes, PROT_READ | PROT_WRITE,
                            MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED) return false;
        child_.shared = static_cast<Pixel*>(shared);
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
            started.kind != WindowMessage::Kind::started || started.flag == 0)
            return false;
        if (!thread_.start([this](BackendThread& thread) {
                thread.ready(true);
                run();
            }))
            return false;
        link_.set_wake(PresentWake{&BackendThread::wake_thread, &thread_});
        link_.set_lock_mirror(LockMirror{&tell_lock, &child_});
        return true;
    }

  private:
    // On the program's thread, with its lock held: the child holds its copy of the lock before
    // the program draws. A child that does not answer within answer_patience_ms is stuck, and
    // is ended: its window then goes, and the program is never held up by it again.
    static void tell_lock(void* context, bool held) {
        Child& child = *static_cast<Child*>(context);
        std::unique_lock answer(child.lock_answer_mutex);
        if (child.lock_unanswered) return;
        child.lock_held = false;
        WindowMessage message;
        message.kind = held ? WindowMessage::Kind::locked : WindowMessage::Kind::unlocked;
        if (!send_message(child.socket, message) || !held) return;
        // Also woken when the child is found gone.
        if (child.lock_answered.wait_for(
                answer, std::chrono::milliseconds(answer_patience_ms),
                [&child] { return child.lock_held || child.lock_unanswered; }))
            return;
        child.lock_unanswered = true;
        kill(child.pid, SIGKILL);
    }

    void run() {
        while (!thread_.stopping()) {
            std::array<pollfd, 2> fds{};
            fds[0] = {static_cast<int>(thread_.signal()), POLLIN, 0};
            fds[1] = {gone_ ? -1 : child_.socket, POLLIN, 0};
            const bool retry = link_.keys_waiting() || frame_held_back_;
            poll(fds.data(), fds.size(), retry ? retry_ms : -1);
            if ((fds[0].revents & POLLIN) != 0) thread_.drain();
            if (thread_.stopping()) break;
            if (fds[1].revents != 0) hear_child();
            link_.hand_over_keys();
            send_frame();
        }
    }

    // One message from the child; a child that is gone leaves the keys to the terminal.
    void hear_child() {
        WindowMessage message;
        if (!receive_message(child_.socket, message)) {
            gone_ = true;
            // Nor will it answer a lock now: the program is not to wait for one.
            std::lock_guard answer(child_.lock_answer_mutex);
            child_.lock_unanswered = true;
            child_.lock_answered.notify_all();
            return;
        }
        switch (message.kind) {
            case WindowMessage::Kind::state:
                answering_ = message.flag != 0;
                delivers_keys_ = message.second_flag != 0;
                break;
            case WindowMessage::Kind::held: {
                std::array<bool, scancode_count> held{};
                for (std::size_t i = 0; i < held.size(); ++i)
                    held[i] = message.held[i] != 0;
                link_.hold_keys(held);
                break;
            }
            case WindowMessage::Kind::typed:
                link_.typed(std::string_view(message.code.data(), message.code_length));
                break;
            case WindowMessage::Kind::frame_taken:
                frame_in_flight_ = false;
                break;
            case WindowMessage::Kind::lock_held: {
                std::lock_guard answer(child_.lock_answer_mutex);
                child_.lock_held = true;
                child_.lock_answered.notify_all();
                break;
            }
            case WindowMessage::Kind::lost:
                link_.display_lost();
            default:
                break;
        }
    }

    // The rows the program completed since the last frame, into the shared memory once the
    // child has copied the last ones out of it.
    void send_frame() {
        if (frame_in_flight_ || gone_) return;
        RowSpan rows;
        frame_held_back_ =
            !link_.take_frame([this, &rows](const Image& framebuffer, RowSpan fresh) {
                rows = fresh;
                if (rows.empty()) return;
                const std::size_t row = static_cast<std::size_t>(framebuffer.width);
                const std::size_t first = row * static_cast<std::size_t>(rows.first_row);
                std::memcpy(child_.shared + first, framebuffer.pixels.data() + first,
                            row * static_cast<std::size_t>(rows.last_row - rows.first_row + 1) *
                                sizeof(Pixel));
            });
        if (rows.empty()) return;
        WindowMessage frame;
        frame.kind = WindowMessage::Kind::frame;
        frame.first_row = rows.first_row;
        frame.last_row = rows.last_row;
        if (send_message(child_.socket, frame))
            frame_in_flight_ = true;
        else
            gone_ = true;
    }

    ScreenLink& link_;
    Child child_;
    std::atomic<bool> answering_{false};
    std::atomic<bool> delivers_keys_{false};
    std::atomic<bool> gone_{false};
    bool frame_in_flight_ = false;  // the child has not yet copied the last rows sent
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
