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

// What the caller and the call's thread share, but the result.
struct BoundedCall {
    std::mutex lock;
    std::condition_variable done;
    bool answered = false;  // the result is there
    bool given_up = false;  // the caller went on without it
};

// The call running on this thread, if any.
inline thread_local BoundedCall* current_bounded_call = nullptr;

// From inside `work`, on its thread, when it will not return after all (a library stuck in a
// callback that must not return): the caller stops waiting at once and goes on without a
// result. Nothing on other threads.
inline void give_up_this_call() {
    BoundedCall* call = current_bounded_call;
    if (call == nullptr) return;
    const std::lock_guard guard(call->lock);
    call->given_up = true;
    call->done.notify_one();
}

// The result of `work` if it came within `timeout_ms`; nullopt when it did not, or when no
// thread could be had for it (then it never runs). Never throws.
template <typename T, typename Work, typename Discard>
std::optional<T> call_within(int timeout_ms, Work work, Discard discard) {
    struct Shared : BoundedCall {
        std::optional<T> result;
    };
    try {
        auto shared = std::make_shared<Shared>();
        std::thread thread([shared, work = std::move(work), discard = std::move(discard)] {
            current_bounded_call = shared.get();
            T result = work();
            current_bounded_call = nullptr;
            std::unique_lock guard(shared->lock);
            if (shared->given_up) {
                guard.unlock();
                discard(std::move(result));
                return;
            }
            shared->result = std::move(result);
            shared->answered = true;
            shared->done.notify_one();
        });
        // Owned by `shared` from here on, which the thread holds as long as it runs.
        thread.detach();
        std::unique_lock guard(shared->lock);
        shared->done.wait_for(guard, std::chrono::milliseconds(timeout_ms),
                              [&] { return shared->answered || shared->given_up; });
        if (shared->answered) return std::move(shared->result);
        shared->given_up = true;
        return std::nullopt;
    } catch (const std::exception&) {
        // No thread (a process limit reached) or no memory for its state: as if it never
        // answered.
        return std::nullopt;
    }
}

}  // namespace gfx
