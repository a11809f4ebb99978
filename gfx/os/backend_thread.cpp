#include "gfx/os/backend_thread.h"

#include <chrono>
#include <exception>

namespace gfx {

bool BackendThread::start(std::function<void(BackendThread&)> body) {
    signal_ = make_wake_signal();
    if (signal_ == no_wake_signal) return false;
    // No thread (std::system_error) or no memory for one (std::bad_alloc): no backend.
    std::future<bool> opened;
    try {
        opened = opened_.get_future();
        ended_future_ = ended_.get_future();
        thread_ = std::thread([this, body = std::move(body)] {
            // What the body could not have ends its backend, not the process: before it was
            // ready, it opened nothing; after, its window stays as it is, and the program runs.
            try {
                body(*this);
            } catch (const std::exception&) {
            }
            if (!answered_) ready(false);
            ended_.set_value();
        });
    } catch (const std::exception&) {
        return false;
    }
    if (opened.get()) return true;
    thread_.join();
    return false;
}

void BackendThread::ready(bool opened) {
    if (answered_) return;
    answered_ = true;
    opened_.set_value(opened);
}

bool BackendThread::stop_within(int timeout_ms) {
    stopping_ = true;
    wake();
    if (!thread_.joinable()) return true;  // never started, or already joined
    return ended_future_.wait_for(std::chrono::milliseconds(timeout_ms)) ==
           std::future_status::ready;
}

void BackendThread::stop() {
    stopping_ = true;
    wake();
    if (thread_.joinable()) thread_.join();
    close_wake_signal(signal_);
    signal_ = no_wake_signal;
}

}  // namespace gfx
