#include "gfx/os/backend_thread.h"

#include <chrono>
#include <exception>

namespace gfx {

bool BackendThread::start(std::function<void(BackendThread&)> body) {
    signal_ = make_wake_signal();
    if (signal_ == no_wake_signal) return false;
    body_ = std::move(body);
    // No thread to be had (a process limit reached, no memory for its stack or its thread-local
    // storage): no backend.
    if (!start_native_thread(thread_, &BackendThread::run, this)) return false;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return answered_; });
    if (opened_) return true;
    lock.unlock();
    join_native_thread(thread_);
    return false;
}

void BackendThread::run(void* self) {
    BackendThread& thread = *static_cast<BackendThread*>(self);
    // What the body could not have ends its backend, not the process: before it was ready, it
    // opened nothing; after, its window stays as it is, and the program runs.
    try {
        thread.body_(thread);
    } catch (const std::exception&) {
    }
    std::lock_guard guard(thread.mutex_);
    thread.answered_ = true;  // a body that returns without an answer did not open
    thread.ended_ = true;
    thread.changed_.notify_all();
}

void BackendThread::ready(bool opened) {
    std::lock_guard guard(mutex_);
    if (answered_) return;
    answered_ = true;
    opened_ = opened;
    changed_.notify_all();
}

bool BackendThread::stop_within(int timeout_ms) {
    stopping_ = true;
    wake();
    if (!thread_.running) return true;  // never started, or already joined
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                             [this] { return ended_; });
}

void BackendThread::stop() {
    stopping_ = true;
    wake();
    join_native_thread(thread_);
    close_wake_signal(signal_);
    signal_ = no_wake_signal;
}

}  // namespace gfx
