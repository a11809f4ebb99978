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
#include <vector>

#include "gfx/backend.h"
#include "gfx/keys/key_codes.h"
#include "gfx/os/backend_thread.h"
#include "gfx/os/windows/waitable_timer.h"
#include "gfx/platforms/backend_starts.h"
#include "gfx/win32/virtual_keys.h"
#include "gfx/window/picture_scale.h"
#include "gfx/window/scaled_rows.h"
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
constexpr UINT undo_maximise_message = WM_APP + 1;
constexpr int default_dpi = 96;  // 100 %: a pixel of the desktop is a device pixel

// The per-monitor DPI functions of Windows 10 1607 and later, looked up at run time: older
// systems, and mingw's import libraries, lack them.
struct DpiFunctions {
    UINT(WINAPI* dpi_for_window)(HWND) = nullptr;
    BOOL(WINAPI* adjust_window_rect)(RECT*, DWORD, BOOL, DWORD, UINT) = nullptr;
};

template <typename Function>
Function user32_function(const char* name) {
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr) return nullptr;
    // GetProcAddress hands every function back as one type; the name says which it is.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

DpiFunctions load_dpi_functions() {
    DpiFunctions functions;
    functions.dpi_for_window =
        user32_function<decltype(functions.dpi_for_window)>("GetDpiForWindow");
    functions.adjust_window_rect =
        user32_function<decltype(functions.adjust_window_rect)>("AdjustWindowRectExForDpi");
    return functions;
}

// Wine's ntdll names its version; Windows' has no such function.
bool running_under_wine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The system's DPI (the primary display's when the session began), for where the window's own
// is not known.
int system_dpi() {
    const HDC screen = GetDC(nullptr);
    if (screen == nullptr) return default_dpi;
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : default_dpi;
}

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

        dpi_ = load_dpi_functions();
        under_wine_ = running_under_wine();
        set_desktop_size(system_dpi());
        const RECT frame = frame_around(desktop_, dpi_now());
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
        // The window's DPI is its display's, which may not be the system's.
        set_desktop_size(window_dpi());
        fit_client_area();
        resized();
        ShowWindow(window_, SW_SHOW);
        SetForegroundWindow(window_);
        UpdateWindow(window_);
        return true;
    }

    // The window's DPI where the system says it, else the system's.
    int window_dpi() const {
        if (dpi_.dpi_for_window != nullptr && window_ != nullptr) {
            const UINT dpi = dpi_.dpi_for_window(window_);
            if (dpi > 0) return static_cast<int>(dpi);
        }
        return system_dpi();
    }

    int dpi_now() const { return current_dpi_; }

    // The client area asked for: the framebuffer's size in the desktop's units at `dpi`.
    void set_desktop_size(int dpi) {
        current_dpi_ = dpi;
        desktop_ = size_at_scale(width_, height_, dpi, default_dpi);
    }

    // The window's outer rectangle for a client area of `size` at `dpi`, from (0, 0).
    RECT frame_around(PictureSize size, int dpi) const {
        RECT frame{0, 0, size.width, size.height};
        if (dpi_.adjust_window_rect != nullptr)
            dpi_.adjust_window_rect(&frame, window_style, FALSE, window_ex_style,
                                    static_cast<UINT>(dpi));
        else
            AdjustWindowRectEx(&frame, window_style, FALSE, window_ex_style);
        return frame;
    }

    // Makes the client area exactly the desktop's size of the picture, should the frame have
    // come out otherwise than asked (a caption of another height on another display).
    void fit_client_area() {
        RECT client{};
        RECT outer{};
        if (!GetClientRect(window_, &client) || !GetWindowRect(window_, &outer)) return;
        if (IsZoomed(window_) || IsIconic(window_)) return;
        if (client.right == desktop_.width && client.bottom == desktop_.height) return;
        const int frame_width = (outer.right - outer.left) - client.right;
        const int frame_height = (outer.bottom - outer.top) - client.bottom;
        SetWindowPos(window_, nullptr, 0, 0, desktop_.width + frame_width,
                     desktop_.height + frame_height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // The client area changed size (or the desktop's scale did): a picture of the client
    // area's size, black, and the last whole frame drawn into it at the size that fits.
    void resized() {
        RECT client{};
        if (!GetClientRect(window_, &client)) return;
        const int width = std::max(0, static_cast<int>(client.right));
        const int height = std::max(0, static_cast<int>(client.bottom));
        if (width == 0 || height == 0) return;  // minimised: kept for when it is restored
        const PictureSize size = fitted_size(width, height, width_, height_, desktop_);
        if (width == window_width_ && height == window_height_ && size == scaled_.size) return;
        window_width_ = width;
        window_height_ = height;
        scaled_ = scaled_rows(width, height, width_, height_, size);
        picture_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                        screen_black);
        copy_scaled_rows(scaled_, shown_, RowSpan{0, height_ - 1}, picture_buffer());
        InvalidateRect(window_, nullptr, FALSE);
    }

    WindowBuffer picture_buffer() {
        WindowBuffer buffer;
        buffer.data = reinterpret_cast<unsigned char*>(picture_.data());
        buffer.bytes_per_line =
            static_cast<std::ptrdiff_t>(window_width_) * static_cast<std::ptrdiff_t>(sizeof(Pixel));
        buffer.bytes_per_pixel = static_cast<int>(sizeof(Pixel));
        return buffer;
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
        if (rows.empty() || picture_.empty()) return;
        rows = copy_scaled_rows(scaled_, shown_, rows, picture_buffer());
        if (rows.empty()) return;
        if (IsIconic(window_)) return;  // shown when restored, by WM_PAINT
        const HDC dc = GetDC(window_);
        if (dc == nullptr) return;
        draw_rows(dc, rows);
        ReleaseDC(window_, dc);
    }

    // Copies rows of the picture, the client area's size, 1:1 to the window.
    void draw_rows(HDC dc, RowSpan rows) {
        const int first = std::max(rows.first_row, 0);
        const int count = std::min(rows.last_row, window_height_ - 1) - first + 1;
        if (count <= 0 || window_width_ <= 0) return;
        // The rows given are a top-down bitmap of their own (negative height), so source and
        // destination rows are counted the same way.
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = window_width_;
        info.bmiHeader.biHeight = -count;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;  // 0xAARRGGBB in memory is B, G, R, unused
        const Pixel* bits = picture_.data() + static_cast<std::size_t>(first) *
                                                  static_cast<std::size_t>(window_width_);
        SetDIBitsToDevice(dc, 0, first, static_cast<DWORD>(window_width_),
                          static_cast<DWORD>(count), 0, 0, 0, static_cast<UINT>(count), bits, &info,
                          DIB_RGB_COLORS);
    }

    void paint() {
        PAINTSTRUCT paint{};
        const HDC dc = BeginPaint(window_, &paint);
        if (dc == nullptr) return;
        // The picture covers the client area, the black around the frame included.
        draw_rows(dc, RowSpan{0, window_height_ - 1});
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
                // Under Wine a window of fixed size is maximised on Windows' side alone: the X
                // window manager refuses it (openbox) or there is none to carry it out, and the
                // X window keeps its size while the client area reads as the screen's. Undone
                // once this message is through, so that both sides agree on where the window
                // is and the picture is drawn there.
                if (w_param == SIZE_MAXIMIZED && under_wine_)
                    PostMessageW(window_, undo_maximise_message, 0, 0);
                resized();
                break;
            case undo_maximise_message:
                if (IsZoomed(window_)) ShowWindow(window_, SW_RESTORE);
                return 0;
            case dpi_changed_message: {
                // Moved to a display of another scale, or the scale changed: the picture is
                // 240 x 160 in the new units, in the rectangle Windows suggests.
                set_desktop_size(std::max(1, static_cast<int>(LOWORD(w_param))));
                const auto* suggested = reinterpret_cast<const RECT*>(l_param);
                SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                             suggested->right - suggested->left, suggested->bottom - suggested->top,
                             SWP_NOZORDER | SWP_NOACTIVATE);
                fit_client_area();
                resized();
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
    Image shown_;  // the last whole frame, for a client area of another size
    DpiFunctions dpi_;
    bool under_wine_ = false;
    int current_dpi_ = default_dpi;
    PictureSize desktop_;   // the client area asked for: the framebuffer's in desktop units
    int window_width_ = 0;  // the client area's, which the user or Windows may change
    int window_height_ = 0;
    ScaledRows scaled_;           // the picture's size and place in the client area
    std::vector<Pixel> picture_;  // the client area's pixels, top-down, for SetDIBitsToDevice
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
