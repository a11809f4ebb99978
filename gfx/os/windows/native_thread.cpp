/*
 * Starts a Windows thread that runs entry(context), and later waits for it and closes its handle.
 * The new thread reads entry and context through a pointer to the NativeThread, so that object
 * must not move before the thread has started.
 */
#include "gfx/os/native_thread.h"

#include <windows.h>

namespace gfx {
namespace {

DWORD WINAPI run(void* argument) {
    const NativeThread* thread = static_cast<const NativeThread*>(argument);
    thread->entry(thread->context);
    return 0;
}

}  // namespace

bool start_native_thread(NativeThread& thread, void (*entry)(void*), void* context) noexcept {
    thread.entry = entry;
    thread.context = context;
    HANDLE handle = CreateThread(nullptr, 0, &run, &thread, 0, nullptr);
    if (handle == nullptr) return false;
    thread.handle = reinterpret_cast<std::uintptr_t>(handle);
    thread.running = true;
    return true;
}

// A thread that was never started or is already joined is left alone.
void join_native_thread(NativeThread& thread) noexcept {
    if (!thread.running) return;
    HANDLE handle = reinterpret_cast<HANDLE>(thread.handle);
    WaitForSingleObject(handle, INFINITE);
    CloseHandle(handle);
    thread.running = false;
}

}  // namespace gfx
