#include "gfx/os/sleep.h"

#include <windows.h>

#include "gfx/os/windows/waitable_timer.h"

namespace gfx {
namespace {

using TimePeriodCall = UINT(WINAPI*)(UINT);

// How the program's thread sleeps. A high-resolution waitable timer first: it keeps 18 ms at
// about 18 ms without touching the rest of the system. Where the flag is refused (Windows
// before 10 1803), the system's tick is raised to 1 ms for the run with timeBeginPeriod and a
// plain Sleep does it; winmm.dll is loaded only then, so that the program does not load it on
// every start for a fallback it rarely needs.
class Sleeper {
  public:
    Sleeper() {
        timer_ = create_timer(true);
        if (timer_ != nullptr) return;
        winmm_ = LoadLibraryW(L"winmm.dll");
        if (winmm_ == nullptr) return;
        const auto begin = reinterpret_cast<TimePeriodCall>(
            reinterpret_cast<void*>(GetProcAddress(winmm_, "timeBeginPeriod")));
        end_period_ = reinterpret_cast<TimePeriodCall>(
            reinterpret_cast<void*>(GetProcAddress(winmm_, "timeEndPeriod")));
        if (begin == nullptr || end_period_ == nullptr || begin(1) != 0) end_period_ = nullptr;
    }

    ~Sleeper() {
        if (timer_ != nullptr) CloseHandle(timer_);
        if (end_period_ != nullptr) end_period_(1);
        if (winmm_ != nullptr) FreeLibrary(winmm_);
    }

    Sleeper(const Sleeper&) = delete;
    Sleeper& operator=(const Sleeper&) = delete;

    void sleep(int milliseconds) {
        // Not alertable, so no queued call cuts the wait short.
        if (timer_ != nullptr && arm_timer(timer_, milliseconds)) {
            WaitForSingleObject(timer_, INFINITE);
            return;
        }
        Sleep(static_cast<DWORD>(milliseconds));
    }

  private:
    HANDLE timer_ = nullptr;
    HMODULE winmm_ = nullptr;
    TimePeriodCall end_period_ = nullptr;
};

}  // namespace

void sleep_for_ms(int milliseconds) {
    // One timer per thread: a waitable timer armed by two threads at once would wake only one.
    thread_local Sleeper sleeper;
    sleeper.sleep(milliseconds);
}

}  // namespace gfx
