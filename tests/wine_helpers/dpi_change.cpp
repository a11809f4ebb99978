// A program of the facility's own for the test of a change of DPI under Wine, which cannot change
// a running program's DPI: it opens the 240 x 160 screen through the facility (the Win32
// backend), shows the numbered picture again and again until it reads the key s, then once
// the last picture (its blue byte another), and when it reads the key d it sends its own window
// WM_DPICHANGED as Windows would after a move to a display of another scale. The message comes
// from this process because its lParam points at the suggested rectangle, which Wine does not
// carry into another process (a rectangle at an address the program lacks leaves its window as
// it was). SendMessage from the program's thread returns once the window's thread has handled it.
//   dpi_change <dpi> <client width> <client height> <left> <top>
// The suggested rectangle is at (left, top), a client area of that size inside the window's
// frame as it is now. Once the message is through it prints
//   window <left> <top> <right> <bottom> client <width> <height>
// and ends with 0 on Escape; 2 for a wrong command line, 3 when no screen opens, 4 when the
// process has no visible window, 5 when the window's rectangles cannot be read.

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gfx/facility.h"
#include "tests/wine_helpers/numbered_pixels.h"

namespace {

constexpr UINT dpi_changed = 0x02E0;  // WM_DPICHANGED; mingw's headers may lack it

BOOL CALLBACK take_own_window(HWND window, LPARAM found) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

int positive(const char* text) {
    const long value = std::strtol(text, nullptr, 10);
    return value > 0 && value < 100000 ? static_cast<int>(value) : 0;
}

int send_dpi_change(int dpi, int client_width, int client_height, int left, int top) {
    HWND window = nullptr;
    EnumWindows(&take_own_window, reinterpret_cast<LPARAM>(&window));
    if (window == nullptr) return 4;
    RECT outer{};
    RECT client{};
    if (!GetWindowRect(window, &outer) || !GetClientRect(window, &client)) return 5;
    const int frame_width = (outer.right - outer.left) - client.right;
    const int frame_height = (outer.bottom - outer.top) - client.bottom;
    RECT suggested{left, top, left + client_width + frame_width,
                   top + client_height + frame_height};
    SendMessageW(window, dpi_changed, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    if (!GetWindowRect(window, &outer) || !GetClientRect(window, &client)) return 5;
    std::printf("window %ld %ld %ld %ld client %ld %ld\n", outer.left, outer.top, outer.right,
                outer.bottom, client.right, client.bottom);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) return 2;
    const int dpi = positive(argv[1]);
    const int client_width = positive(argv[2]);
    const int client_height = positive(argv[3]);
    const int left = std::atoi(argv[4]);
    const int top = std::atoi(argv[5]);
    if (dpi == 0 || client_width == 0 || client_height == 0) return 2;

    if (!gfx::set_screen_mode(numbered_pixels::width, numbered_pixels::height, 32, 0, 0, 0))
        return 3;
    auto picture = gfx::create_image(numbered_pixels::width, numbered_pixels::height);
    if (!picture) return 3;
    const auto show = [&picture](std::uint32_t blue) {
        for (int y = 0; y < picture->height; ++y)
            for (int x = 0; x < picture->width; ++x)
                picture->at(x, y) = 0xFF000000 | numbered_pixels::colour_at(x, y, blue);
        gfx::lock_screen();
        gfx::put_image(gfx::screen, 0, 0, picture.get(), gfx::PutMode::opaque);
        gfx::unlock_screen(-1, -1);
    };
    // Every turn until s, so that a draw Wine drops while it maps the window is made good; then
    // the last picture once, which the test sees shown before it types d: no frame waits to be
    // drawn when the message comes, and what the window shows at the new scale is the backend's
    // own redraw of its last frame.
    bool last_shown = false;
    bool sent = false;
    for (;;) {
        if (!last_shown) show(numbered_pixels::first_blue);
        const std::string key = gfx::read_key();
        if (key == "\x1b") return 0;
        if (key == "s" && !last_shown) {
            show(numbered_pixels::last_blue);
            last_shown = true;
        }
        if (key == "d" && last_shown && !sent) {
            const int failed = send_dpi_change(dpi, client_width, client_height, left, top);
            if (failed != 0) return failed;
            sent = true;
        }
        gfx::sleep_ms(10);
    }
}
