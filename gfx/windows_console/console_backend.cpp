// Keys without a window on Windows: the input records of the console the process runs in (a
// console program always has one unless it was started detached). A console reports presses
// and releases alike, so held keys are exact; they count only while the console's window is
// in the foreground. Typed keys are queued like the window's, so Escape still ends the run.
//
// The console's modes are left as they are: input records come whole whatever the line and
// echo modes say, and nothing is echoed since nothing reads the console as text. With nothing
// changed there is nothing to give back at exit.

#include <windows.h>

#include <algorithm>
#include <array>

#include "gfx/backend.h"
#include "gfx/os/backend_thread.h"
#include "gfx/platforms/backend_starts.h"
#include "gfx/win32/virtual_keys.h"

namespace gfx {
namespace {

// How often the foreground is looked at, and how soon keys are handed over again when the
// program held the screen lock.
constexpr DWORD check_ms = 10;

// Whether keys typed now are meant for us: the console's window is the foreground window. A
// console hosted by a terminal program has a window of its own that the terminal's owns. A
// console without a window, or a desktop without any foreground window (Wine's console on a
// Unix terminal, with no display), has no foreground to lose: its keys are ours.
bool console_in_foreground() {
    const HWND console = GetConsoleWindow();
    const HWND foreground = GetForegroundWindow();
    if (console == nullptr || foreground == nullptr) return true;
    return foreground == console || GetAncestor(console, GA_ROOTOWNER) == foreground;
}

class WindowsConsoleBackend final : public Backend {
  public:
    explicit WindowsConsoleBackend(ScreenLink& link) : link_(link) {}

    ~WindowsConsoleBackend() override {
        thread_.stop();
        if (own_input_) CloseHandle(input_);
    }

    WindowsConsoleBackend(const WindowsConsoleBackend&) = delete;
    WindowsConsoleBackend& operator=(const WindowsConsoleBackend&) = delete;

    void start() {
        DWORD mode = 0;
        input_ = GetStdHandle(STD_INPUT_HANDLE);
        if (input_ == nullptr || input_ == INVALID_HANDLE_VALUE || !GetConsoleMode(input_, &mode)) {
            // Standard input redirected: the console itself is still there to read.
            input_ =
                CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
            if (input_ == INVALID_HANDLE_VALUE) {
                input_ = nullptr;
                return;  // no console at all: no keys
            }
            own_input_ = true;
            if (!GetConsoleMode(input_, &mode)) return;
        }
        reading_ = true;
        // Without a thread, read on the program's thread instead.
        threaded_ = thread_.start([this](BackendThread& thread) {
            thread.ready(true);
            run();
        });
    }

    // Without a thread of our own the console is read here, on the program's thread, whenever
    // it asks for keys; never waiting.
    void pump() override {
        if (reading_ && !threaded_) step();
    }

  private:
    void run() {
        const auto stop_event = reinterpret_cast<HANDLE>(thread_.signal());
        const std::array<HANDLE, 2> handles{stop_event, input_};
        bool input_waitable = true;
        while (!thread_.stopping()) {
            DWORD woke = input_waitable ? WaitForMultipleObjects(2, handles.data(), FALSE, check_ms)
                                        : WAIT_FAILED;
            if (woke == WAIT_FAILED) {
                // A console handle that cannot be waited on is polled instead.
                input_waitable = false;
                woke = WaitForSingleObject(stop_event, check_ms);
            }
            if (thread_.stopping()) return;
            step();
        }
    }

    // Reads what records are there, without waiting, and hands the keys to the program.
    void step() {
        std::array<INPUT_RECORD, 64> records{};
        DWORD waiting = 0;
        while (GetNumberOfConsoleInputEvents(input_, &waiting) && waiting > 0) {
            DWORD got = 0;
            const DWORD want = std::min<DWORD>(waiting, static_cast<DWORD>(records.size()));
            if (!ReadConsoleInputW(input_, records.data(), want, &got) || got == 0) break;
            for (DWORD i = 0; i < got; ++i)
                take(records[i]);
        }
        const bool foreground = console_in_foreground();
        if (foreground != foreground_) {
            held_.fill(false);  // a change of foreground lets all go
            link_.release_all_keys();
        }
        foreground_ = foreground;
        publish();
    }

    void take(const INPUT_RECORD& record) {
        if (record.EventType == FOCUS_EVENT) {
            held_.fill(false);
            return;
        }
        if (record.EventType != KEY_EVENT) return;
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        const int scancode = set1_from_virtual_key(key.wVirtualKeyCode);
        if (scancode > 0 && scancode < scancode_count)
            held_[static_cast<std::size_t>(scancode)] = key.bKeyDown && console_in_foreground();
        if (!key.bKeyDown) return;
        const bool alt = (key.dwControlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
        const std::string code = code_for_console_key(
            key.wVirtualKeyCode, static_cast<unsigned int>(key.uChar.UnicodeChar), alt);
        if (code.empty()) return;
        const int repeats = std::clamp(static_cast<int>(key.wRepeatCount), 1, KeyQueue::capacity);
        for (int i = 0; i < repeats; ++i)
            link_.typed(code);
    }

    // Hands queued codes and the held keys to the program, if the lock is free right now;
    // otherwise they wait for the next step.
    void publish() {
        link_.hold_keys(held_);
        link_.hand_over_keys();
    }

    ScreenLink& link_;
    HANDLE input_ = nullptr;
    bool own_input_ = false;
    bool reading_ = false;
    bool threaded_ = false;
    // Only the reading thread (or, without one, the program's) touches what follows.
    std::array<bool, scancode_count> held_{};
    bool foreground_ = true;
    // Last, so that the thread has stopped before any member it uses goes.
    BackendThread thread_;
};

}  // namespace

std::unique_ptr<Backend> start_windows_console_backend(ScreenLink& link) {
    auto backend = std::make_unique<WindowsConsoleBackend>(link);
    backend->start();
    return backend;
}

}  // namespace gfx
