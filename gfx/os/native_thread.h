#pragma once

// A thread of the system's own, started without the C++ runtime's help: std::thread takes its
// state from the heap and throws where there is none, and a backend must be able to go without
// a thread, even where no exception can be thrown (the runtime had no room for one either).

#include <cstdint>

namespace gfx {

struct NativeThread {
    std::uintptr_t handle = 0;
    bool running = false;  // started and not yet joined
    // What the thread runs; kept here, which lives until the thread is joined.
    void (*entry)(void*) = nullptr;
    void* context = nullptr;
};

// Runs entry(context) on a new thread; false when the system gives none. `thread` must stay
// where it is until joined.
bool start_native_thread(NativeThread& thread, void (*entry)(void*), void* context) noexcept;
// Waits for a started thread to end.
void join_native_thread(NativeThread& thread) noexcept;

}  // namespace gfx
