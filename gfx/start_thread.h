#pragma once

// A thread for a backend, or none: where the system has no thread to give (a process limit
// reached, memory short) std::thread throws, and a library must not end its program for that.
// The caller then goes on without the thread.

#include <system_error>
#include <thread>
#include <utility>

namespace gfx {

// Starts `body` on `thread`; false when no thread could be had (`thread` stays empty, `body`
// never runs).
template <typename Body>
bool start_thread(std::thread& thread, Body&& body) {
    try {
        thread = std::thread(std::forward<Body>(body));
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace gfx
