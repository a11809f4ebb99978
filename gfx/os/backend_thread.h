#pragma once

// A backend's thread: started, waited for until it says whether its backend could open, joined
// at once when it could not, woken from any thread, asked to stop and joined. Where the system
// has no thread to give (a process limit reached, memory short) the start fails, and the
// backend goes on without one or is not used: a library must not end its program for that.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "gfx/os/native_thread.h"
#include "gfx/os/wake_signal.h"

namespace gfx {

class BackendThread {
  public:
    BackendThread() = default;
    ~BackendThread() { stop(); }
    BackendThread(const BackendThread&) = delete;
    BackendThread& operator=(const BackendThread&) = delete;

    // Runs `body` on a thread of its own and waits until it calls ready(); the thread goes on
    // after that until stopping() turns true. False when the body said it is not ready (its
    // thread is then joined), or when no wake signal or thread could be had (the body never
    // runs).
    bool start(std::function<void(BackendThread&)> body);
    // From the body, once: whether its backend opened. A body that returns without calling it
    // counts as not ready.
    void ready(bool opened);

    // Asks the thread to end, wakes it and waits for it; gives the wake signal back. Whatever
    // wakes the thread from other threads must be stopped from doing so first.
    void stop();
    // Asks the thread to end and wakes it; true once it has ended, within `timeout_ms` (a thread
    // stuck in a call that waits on a display is then freed by its backend before stop()).
    bool stop_within(int timeout_ms);
    bool stopping() const { return stopping_; }
    bool started() const { return thread_.running; }

    // Any thread: wakes the thread from its sleep on signal().
    void wake() const { raise_wake_signal(signal_); }
    // The same, through a plain function and its context (for Screen's PresentWake).
    static void wake_thread(void* thread) { static_cast<const BackendThread*>(thread)->wake(); }
    WakeSignal signal() const { return signal_; }
    // Consumes the wakes so far.
    void drain() const { drain_wake_signal(signal_); }
    // Waits up to `timeout_ms` for a wake (the program's first frame, say); true if one came.
    bool wait(int timeout_ms) const { return wait_for_wake_signal(signal_, timeout_ms); }

  private:
    static void run(void* self);

    std::atomic<bool> stopping_{false};
    // A thread of the system's own: no room on the heap, no exception (see native_thread.h).
    NativeThread thread_;
    WakeSignal signal_ = no_wake_signal;
    std::function<void(BackendThread&)> body_;
    // What the thread tells the one that started or stops it.
    std::mutex mutex_;
    std::condition_variable changed_;
    bool answered_ = false;  // the body called ready(), or ended without
    bool opened_ = false;
    bool ended_ = false;
};

}  // namespace gfx
