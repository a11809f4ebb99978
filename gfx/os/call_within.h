#pragma once

// A call that may never return (a library blocked on a peer that does not answer, with no
// timeout of its own), bounded from outside: it runs on a thread of its own, and the caller
// waits for its result until a deadline. Past it the caller goes on without the result, and the
// thread is left to finish alone: what it returns then is handed to `discard` on that thread,
// and nothing of it reaches the caller. So `work` and `discard` must own everything they use:
// they may run long after the caller's frame, or its objects, are gone.

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace gfx {

// The result of `work` if it came within `timeout_ms`; nullopt when it did not, or when no
// thread could be had for it (then it never runs). Never throws.
template <typename T, typename Work, typename Discard>
std::optional<T> call_within(int timeout_ms, Work work, Discard discard) {
    struct Shared {
        std::mutex lock;
        std::condition_variable done;
        std::optional<T> result;
        bool given_up = false;  // the caller went on without the result
    };
    try {
        auto shared = std::make_shared<Shared>();
        std::thread thread([shared, work = std::move(work), discard = std::move(discard)] {
            T result = work();
            std::unique_lock guard(shared->lock);
            if (shared->given_up) {
                guard.unlock();
                discard(std::move(result));
                return;
            }
            shared->result = std::move(result);
            shared->done.notify_one();
        });
        // Owned by `shared` from here on, which the thread holds as long as it runs.
        thread.detach();
        std::unique_lock guard(shared->lock);
        if (shared->done.wait_for(guard, std::chrono::milliseconds(timeout_ms),
                                  [&] { return shared->result.has_value(); }))
            return std::move(shared->result);
        shared->given_up = true;
        return std::nullopt;
    } catch (const std::exception&) {
        // No thread (a process limit reached) or no memory for its state: as if it never
        // answered.
        return std::nullopt;
    }
}

}  // namespace gfx
