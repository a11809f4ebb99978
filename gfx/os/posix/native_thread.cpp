/*
 * Starts and joins threads through pthreads. start_native_thread stores the entry and context in
 * the NativeThread, and the pthread trampoline reads them back from it, so the struct must outlive
 * the thread; running makes a second join do nothing.
 */
#include "gfx/os/native_thread.h"

#include <pthread.h>

namespace gfx {
namespace {

void* run(void* argument) {
    const NativeThread* thread = static_cast<const NativeThread*>(argument);
    thread->entry(thread->context);
    return nullptr;
}

}  // namespace

bool start_native_thread(NativeThread& thread, void (*entry)(void*), void* context) noexcept {
    static_assert(sizeof(pthread_t) <= sizeof(thread.handle));
    thread.entry = entry;
    thread.context = context;
    pthread_t id{};
    // The new thread gets the struct's address, not a copy; on failure running stays false, so a
    // later join returns at once.
    if (pthread_create(&id, nullptr, &run, &thread) != 0) return false;
    thread.handle = static_cast<std::uintptr_t>(id);
    thread.running = true;
    return true;
}

void join_native_thread(NativeThread& thread) noexcept {
    if (!thread.running) return;
    pthread_join(static_cast<pthread_t>(thread.handle), nullptr);
    thread.running = false;
}

}  // namespace gfx
