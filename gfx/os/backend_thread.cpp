#include "gfx/os/backend_thread.h"

#include <system_error>

namespace gfx {

bool BackendThread::start(std::function<void(BackendThread&)> body) {
    signal_ = make_wake_signal();
    if (signal_ == no_wake_signal) return false;
    std::future<bool> opened = opened_.get_future();
    try {
        thread_ = std::thread([this, body = std::move(body)] {
            body(*this);
            if (!answered_) ready(false);
        });
    } catch (const std::system_error&) {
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

void BackendThread::stop() {
    stopping_ = true;
    wake();
    if (thread_.joinable()) thread_.join();
    close_wake_signal(signal_);
    signal_ = no_wake_signal;
}

}  // namespace gfx
