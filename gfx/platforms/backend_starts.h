#pragma once

// Each backend's start, as the tables name them; a build defines those of its platform.

#include <memory>

#include "gfx/backend.h"

namespace gfx {

// A window on the session's Wayland compositor; nullptr when WAYLAND_DISPLAY names no socket,
// the compositor does not answer, or no window can be made there. A compositor without a
// keyboard still shows the window (delivers_keys() false).
std::unique_ptr<Backend> start_wayland_backend(ScreenLink& link);
// A window on the X display named by DISPLAY; nullptr when it cannot be opened.
std::unique_ptr<Backend> start_x11_backend(ScreenLink& link);
// Keys from the terminal (standard input). Never fails: with nothing to read it delivers none.
std::unique_ptr<Backend> start_console_backend(ScreenLink& link);
// A window of USER32 shown through GDI.
std::unique_ptr<Backend> start_win32_backend(ScreenLink& link);
// Keys from the Windows console the process runs in.
std::unique_ptr<Backend> start_windows_console_backend(ScreenLink& link);
// The page's canvas and key events.
std::unique_ptr<Backend> start_web_backend(ScreenLink& link);
// The screen kept in memory, with keys put in by the caller (gfx/memory/memory_screen.h).
std::unique_ptr<Backend> start_memory_backend(ScreenLink& link);

}  // namespace gfx
