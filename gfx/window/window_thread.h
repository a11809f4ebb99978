#pragma once

// The thread a window backend runs on, and the eventfd that wakes it: the program's outermost
// unlock writes it when a frame is complete (Screen::present_wake), and a stop writes it too.
// The backend's thread sleeps on it beside its window system's own descriptor.

#include <atomic>
#include <functional>
#include <future>
#include <thread>

#include "gfx/screen.h"

namespace gfx {

class WindowThread {
  public:
    explicit WindowThread(Screen& screen) : screen_(screen) {}
    ~WindowThread() { stop(); }
    WindowThread(const WindowThread&) = delete;
    WindowThread& operator=(const WindowThread&) = delete;

    // Runs `body` on a thread of its own and waits for it to say, through the promise, whether
    // its window opened; the thread goes on after that until stopping() turns true. False when
    // the window did not open, or no eventfd or thread could be had (no thread, no window).
    bool start(std::function<void(std::promise<bool>&)> body);

    // Asks the thread to end and waits for it; gives the eventfd back. Call it from the
    // backend's destructor, before anything the thread uses goes.
    void stop();

    bool stopping() const { return stop_; }
    int wake_fd() const { return wake_fd_; }
    // Consumes the wakes so far.
    void drain() const;
    // Waits up to `timeout_ms` for a wake (the program's first frame, say); true if one came.
    bool wait(int timeout_ms) const;

  private:
    void wake() const;

    Screen& screen_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    int wake_fd_ = -1;
};

}  // namespace gfx
