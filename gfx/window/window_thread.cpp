/*
 * Runs a backend's body on its own thread and wakes that thread through an eventfd. start
 * registers wake as the screen's present_wake under the screen's lock, then blocks until the body
 * settles the promise. wait polls the eventfd and drains it. stop clears the callback before
 * setting stop_, waking and joining the thread, and it closes the eventfd last.
 */
#include "gfx/window/window_thread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>

#include "gfx/start_thread.h"

namespace gfx {

bool WindowThread::start(std::function<void(std::promise<bool>&)> body) {
    wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_fd_ < 0) return false;
    {
        std::lock_guard guard(screen_.lock);
        screen_.present_wake = PresentWake{
            [](void* context) { static_cast<const WindowThread*>(context)->wake(); }, this};
    }
    std::promise<bool> ready;
    std::future<bool> opened = ready.get_future();
    if (!start_thread(thread_, [body = std::move(body), promise = std::move(ready)]() mutable {
            body(promise);
        }))
        return false;
    if (opened.get()) return true;
    // A body that reports no window must then return, since it is joined here.
    thread_.join();
    return false;
}

void WindowThread::stop() {
    if (wake_fd_ >= 0) {
        std::lock_guard guard(screen_.lock);
        screen_.present_wake = PresentWake{};
    }
    stop_ = true;
    wake();
    if (thread_.joinable()) thread_.join();
    if (wake_fd_ >= 0) ::close(wake_fd_);
    wake_fd_ = -1;
}

void WindowThread::wake() const {
    if (wake_fd_ < 0) return;
    const std::uint64_t one = 1;
    // A full counter (never, in practice) already means "wake up": nothing to handle.
    [[maybe_unused]] const ssize_t wrote = write(wake_fd_, &one, sizeof one);
}

void WindowThread::drain() const {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = read(wake_fd_, &count, sizeof count);
}

bool WindowThread::wait(int timeout_ms) const {
    pollfd fd{wake_fd_, POLLIN, 0};
    if (poll(&fd, 1, timeout_ms) <= 0) return false;
    // One read empties the whole counter, so several wakes since the last wait count as one.
    drain();
    return true;
}

}  // namespace gfx
