// The window backend on Windows: a window of USER32 shown through GDI, on a thread of the
// facility's that makes the window, runs its message loop, polls the keyboard and copies
// finished frames to the window. The program's thread only ever meets it under the screen
// lock, and only wakes it (an event) when a frame is complete.

#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "gfx/backend.h"
#include "gfx/keys/key_codes.h"
#include "gfx/os/backend_thread.h"
#include "gfx/os/windows/waitable_timer.h"
#include "gfx/platforms/backend_starts.h"
#include "gfx/win32/virtual_keys.h"
#include "gfx/window/letterbox.h"
#include "gfx/window/window_title.h"

namespace gfx {
namespace {

// How often the keyboard is polled and a frame that could not be shown at once is tried again.
constexpr int cycle_ms = 10;
constexpr UINT_PTR modal_timer_id = 1;
constexpr UINT dpi_changed_message = 0x02E0;  // WM_DPICHANGED, Windows 8.1 and later
constexpr DWORD window_style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD window_ex_style = 0;
constexpr wchar_t class_name[] = L"unicorn_gfx_window";

std::wstring module_path() {
    std::wstring path(MAX_PATH, L'\0');
    // Long paths are cut to the buffer; a bigger buffer until it fits (Windows' limit is 32767).
    while (path.size() <= 65536) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
    return {};
}

class Win32Backend final : public Backend {
  public:
    explicit Win32Backend(ScreenLink& link) : link_(link) {}

    ~Win32Backend() override { thread_.stop(); }

    Win32Backend(const Win32Backend&) = delete;
    Win32Backend& operator=(const Win32Backend&) = delete;

    // Starts the thread and waits until it has made its window or given up.
    bool start() {
        width_ = link_.width();
        height_ = link_.height();
        if (width_ <= 0 || height_ <= 0) return false;
        shown_.width = width_;
        shown_.height = height_;
        shown_.pixels.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_),
                             screen_black);
        if (!thread_.start([this](BackendThread&) { run(); })) return false;
        link_.set_wake(PresentWake{&BackendThread::wake_thread, &thread_});
        return true;
    }

  private:
    void run() {
        if (!make_window()) {
            thread_.ready(false);
            return;
        }
        // The loop's pulse: a timer that keeps to 10 ms where the system has a precise one, so
        // the keyboard is polled about every 10 ms and not on the system's 15.6 ms tick.
        timer_ = create_timer(true);
        if (timer_ == nullptr) timer_ = create_timer(false);
        if (timer_ != nullptr && !arm_timer(timer_, cycle_ms, cycle_ms)) {
            CloseHandle(timer_);
            timer_ = nullptr;
        }
        // While Windows runs a loop of its own (the caption dragged, the system menu open), only
        // its WM_TIMER reaches us: it keeps frames and keys going meanwhile.
        SetTimer(window_, modal_timer_id, cycle_ms, nullptr);
        thread_.ready(true);
        loop();
        KillTimer(window_, modal_timer_id);
        DestroyWindow(window_);
        window_ = nullptr;
        UnregisterClassW(class_name, GetModuleHandleW(nullptr));
        if (timer_ != nullptr) CloseHandle(timer_);
        timer_ = nullptr;
    }

    bool make_window() {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof window_class;
        window_class.style = CS_HREDRAW | CS_VREDRAW;
        window_class.lpfnWndProc = &Win32Backend::window_proc;
        window_class.hInstance = instance;
        window_class.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
        window_class.hIconSm = LoadIconW(nullptr, IDI_APPLICATION);
        window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        window_class.lpszClassName = class_name;
        // A screen opened again finds the class still there from the last window.
        if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            return false;

        RECT frame{0, 0, width_, height_};
        AdjustWindowRectEx(&frame, window_style, FALSE, window_ex_style);
        const int frame_width = frame.right - frame.left;
        const int frame_height = frame.bottom - frame.top;
        // Centred on the primary display, frame included.
        const int x = (GetSystemMetrics(SM_CXSCREEN) - frame_width) / 2;
        const int y = (GetSystemMetrics(SM_CYSCREEN) - frame_height) / 2;
        const std::wstring title = title_from_module_path(module_path());
        // The handle also arrives earlier, with WM_NCCREATE, so that messages sent while the
        // window is being made are ours too.
        window_ = CreateWindowExW(window_ex_style, class_name, title.c_str(), window_style, x, y,
                                  frame_width, frame_height, nullptr, nullptr, instance, this);
        if (window_ == nullptr) return false;
        fit_client_area();
        ShowWindow(window_, SW_SHOW);
        SetForegroundWindow(window_);
        UpdateWindow(window_);
        return true;
    }

    // Makes the client area exactly the framebuffer's size, should the frame have come out
    // otherwise than AdjustWindowRectEx said (a caption of another height on another display).
    void fit_client_area() {
        RECT client{};
        RECT outer{};
        if (!GetClientRect(window_, &client) || !GetWindowRect(window_, &outer)) return;
        if (IsZoomed(window_) || IsIconic(window_)) return;
        if (client.right == width_ && client.bottom == height_) return;
        const int frame_width = (outer.right - outer.left) - client.right;
        const int frame_height = (outer.bottom - outer.top) - client.bottom;
        SetWindowPos(window_, nullptr, 0, 0, width_ + frame_width, height_ + frame_height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void loop() {
        const auto wake_event = reinterpret_cast<HANDLE>(thread_.signal());
        const std::array<HANDLE, 2> handles{wake_event, timer_};
        const DWORD count = timer_ != nullptr ? 2 : 1;
        while (!thread_.stopping()) {
            const DWORD woke = MsgWaitForMultipleObjectsEx(count, handles.data(),
                                                           timer_ != nullptr ? INFINITE : cycle_ms,
                                                           QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            if (thread_.stopping()) break;
            pump_messages();
            if (woke == WAIT_OBJECT_0) {
                exchange();  // a frame is complete: show it now
            } else if (woke == WAIT_OBJECT_0 + 1 || woke == WAIT_TIMEOUT) {
                cycle();
            } else if (link_.keys_waiting()) {
                exchange();  // keys typed: hand them over without waiting for the next cycle
            }
        }
    }

    void pump_messages() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) continue;  // the loop ends only when we stop it
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    void cycle() {
        last_cycle_ms_ = GetTickCount64();
        poll_keys();
        exchange();
    }

    // Held keys from the keyboard state, only while the window is the active one.
    void poll_keys() {
        const bool active = window_active_ && GetForegroundWindow() == window_;
        if (active != was_active_ || activation_changed_) {
            // Every change of activation releases every key. The first poll after it is left
            // out: Windows (and Wine visibly) may report a key let go elsewhere as still down
            // for a moment.
            was_active_ = active;
            activation_changed_ = false;
            link_.release_all_keys();
            return;
        }
        if (!active) return;
        std::array<std::uint8_t, 256> state{};
        if (!GetKeyboardState(state.data())) return;
        // The state follows the messages this thread has taken; a key the physical keyboard no
        // longer holds (its release went to another window) does not count.
        for (std::size_t key = 0; key < state.size(); ++key) {
            if ((state[key] & 0x80) != 0 && (GetAsyncKeyState(static_cast<int>(key)) & 0x8000) == 0)
                state[key] = 0;
        }
        std::array<bool, scancode_count> held{};
        held_from_keyboard_state(state, held);
        link_.hold_keys(held);
    }

    // Under the screen lock, if it is free right now: hands over the keys, and takes the rows
    // of a finished frame, which are then drawn once the lock is released again.
    void exchange() {
        RowSpan rows;
        // The program may be drawing: the next cycle tries again.
        link_.take_frame([this, &rows](const Image& framebuffer, RowSpan fresh) {
            if (fresh.empty()) return;
            const auto begin = framebuffer.pixels.begin();
            const auto first = static_cast<std::ptrdiff_t>(fresh.first_row) * width_;
            const auto last = static_cast<std::ptrdiff_t>(fresh.last_row + 1) * width_;
            std::copy(begin + first, begin + last, shown_.pixels.begin() + first);
            rows = fresh;
        });
        if (rows.empty()) return;
        if (IsIconic(window_)) return;  // shown when restored, by WM_PAINT
        const HDC dc = GetDC(window_);
        if (dc == nullptr) return;
        draw_rows(dc, rows);
        ReleaseDC(window_, dc);
    }

    Letterbox placement() const {
        RECT client{};
        GetClientRect(window_, &client);
        return letterbox(std::max(0, static_cast<int>(client.right)),
                         std::max(0, static_cast<int>(client.bottom)), width_, height_);
    }

    // Copies rows of the last whole frame 1:1 to where the picture sits in the client area.
    void draw_rows(HDC dc, RowSpan rows) {
        const Letterbox box = placement();
        const RowSpan shown = visible_rows(box, rows);
        if (shown.empty()) return;
        const int first = shown.first_row;
        const int count = shown.last_row - first + 1;
        // The rows given are a top-down bitmap of their own (negative height), so source and
        // destination rows are counted the same way.
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width_;
        info.bmiHeader.biHeight = -count;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;  // 0xAARRGGBB in memory is B, G, R, unused
        const Pixel* bits = shown_.pixels.data() +
                            static_cast<std::size_t>(first) * static_cast<std::size_t>(width_);
        SetDIBitsToDevice(dc, box.offset_x + box.visible_x, box.offset_y + first,
                          static_cast<DWORD>(box.visible_width), static_cast<DWORD>(count),
                          box.visible_x, 0, 0, static_cast<UINT>(count), bits, &info,
                          DIB_RGB_COLORS);
    }

    void paint() {
        PAINTSTRUCT paint{};
        const HDC dc = BeginPaint(window_, &paint);
        if (dc == nullptr) return;
        draw_rows(dc, RowSpan{0, height_ - 1});
        // Black around the picture when the window is larger (maximised).
        const Letterbox box = placement();
        if (!box.fills_window) {
            RECT client{};
            GetClientRect(window_, &client);
            ExcludeClipRect(dc, box.offset_x + box.visible_x, box.offset_y + box.visible_y,
                            box.offset_x + box.visible_x + box.visible_width,
                            box.offset_y + box.visible_y + box.visible_height);
            FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
        EndPaint(window_, &paint);
    }

    void queue_code(const std::string& code, LPARAM l_param) {
        if (code.empty()) return;
        // Each message counts the auto-repeats it stands for.
        const int repeats = std::clamp(static_cast<int>(l_param & 0xFFFF), 1, KeyQueue::capacity);
        for (int i = 0; i < repeats; ++i)
            link_.typed(code);
    }

    void activation_changed(bool active) {
        window_active_ = active;
        activation_changed_ = true;
        link_.release_all_keys();
        exchange();
    }

    LRESULT handle(UINT message, WPARAM w_param, LPARAM l_param) {
        switch (message) {
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN: {
                const bool alt = (l_param & (LPARAM{1} << 29)) != 0;
                // Alt+F4 does nothing at all: not even the close request Windows would make.
                if (message == WM_SYSKEYDOWN && w_param == VK_F4 && alt) return 0;
                queue_code(code_for_virtual_key(static_cast<int>(w_param), alt), l_param);
                break;
            }
            case WM_CHAR:
                queue_code(code_for_character(static_cast<unsigned int>(w_param)), l_param);
                return 0;
            case WM_SYSCOMMAND: {
                const WPARAM command = w_param & 0xFFF0;
                if (command == SC_CLOSE) {
                    link_.close_requested();
                    return 0;
                }
                // A tap of Alt or F10 would put the window into menu mode, where the arrows
                // move through a menu instead of steering; Alt+Space still opens the system
                // menu.
                if (command == SC_KEYMENU && l_param != ' ') return 0;
                break;
            }
            case WM_CLOSE:  // a close not made through the system menu (another program's)
                link_.close_requested();
                return 0;
            case WM_ACTIVATE:
                activation_changed(LOWORD(w_param) != WA_INACTIVE && HIWORD(w_param) == 0);
                break;
            case WM_ACTIVATEAPP:
                if (!w_param) activation_changed(false);
                break;
            case WM_TIMER:
                // Only needed while a loop of Windows' own runs instead of ours.
                if (w_param != modal_timer_id) break;
                if (thread_.stopping()) {
                    // Asked to stop in the middle of such a loop (the caption held, the system
                    // menu open): end it, or ours would never get back to see the stop.
                    EndMenu();
                    SendMessageW(window_, WM_CANCELMODE, 0, 0);
                } else if (GetTickCount64() - last_cycle_ms_ >= cycle_ms) {
                    cycle();
                }
                return 0;
            case WM_ERASEBKGND:
                return 1;  // WM_PAINT covers every pixel
            case WM_PAINT:
                paint();
                return 0;
            case WM_SIZE:
                InvalidateRect(window_, nullptr, FALSE);
                break;
            case dpi_changed_message: {
                // Moved to a display of another scale: go where Windows suggests, but keep the
                // client area at the framebuffer's size, as its pixels are real ones.
                const auto* suggested = reinterpret_cast<const RECT*>(l_param);
                SetWindowPos(window_, nullptr, suggested->left, suggested->top, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                fit_client_area();
                return 0;
            }
            default:
                break;
        }
        return DefWindowProcW(window_, message, w_param, l_param);
    }

    static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM w_param, LPARAM l_param) {
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l_param);
            auto* creator = static_cast<Win32Backend*>(create->lpCreateParams);
            creator->window_ = window;
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creator));
        }
        auto* self = reinterpret_cast<Win32Backend*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self == nullptr || self->window_ != window)
            return DefWindowProcW(window, message, w_param, l_param);
        return self->handle(message, w_param, l_param);
    }

    ScreenLink& link_;
    int width_ = 0;
    int height_ = 0;
    // Only the thread touches what follows.
    HWND window_ = nullptr;
    HANDLE timer_ = nullptr;
    Image shown_;  // the last whole frame, for WM_PAINT
    bool window_active_ = false;
    bool was_active_ = false;
    bool activation_changed_ = false;
    ULONGLONG last_cycle_ms_ = 0;
    // Last, so that the thread has stopped before any member it uses goes.
    BackendThread thread_;
};

}  // namespace

std::unique_ptr<Backend> start_win32_backend(ScreenLink& link) {
    auto backend = std::make_unique<Win32Backend>(link);
    if (!backend->start()) return nullptr;
    return backend;
}

}  // namespace gfx
