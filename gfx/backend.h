#pragma once

// What shows the screen and feeds its keys. A backend runs a thread of its own that meets the
// program's thread only under the screen lock; destroying the backend stops that thread and
// gives back everything it took (the window, the terminal's modes).

#include <memory>

#include "gfx/screen.h"

namespace gfx {

class Backend {
  public:
    virtual ~Backend() = default;
    // False for a window nobody can type into (a Wayland compositor without a keyboard): the
    // keys then come from the terminal, as without a window.
    virtual bool delivers_keys() const { return true; }
    // For a backend that could get no thread of its own: reads its input on the caller's
    // thread, without waiting. The facility calls it before each key read.
    virtual void pump() {}
};

// The process's exit status when the window system goes away under a window (the X server
// ends, the connection is killed, the window is destroyed by another client, the Wayland
// compositor ends): the run did not end by Escape, so it must not report success.
// 69 is EX_UNAVAILABLE of BSD's sysexits: "a service is unavailable".
inline constexpr int display_lost_exit_status = 69;

// A window showing screen.framebuffer, with the held keys and key queue fed from it.
// nullptr when no display can be opened. Returns as soon as the display is known to be usable
// (on X11, once it is open; the window is made meanwhile), so that the program draws while its
// first frame is made ready. Should the display be lost later, the process ends with
// display_lost_exit_status.
std::unique_ptr<Backend> start_window_backend(Screen& screen);

// Keys from the terminal (standard input) for when there is no window. Never fails: with
// nothing to read it simply delivers no keys.
std::unique_ptr<Backend> start_console_backend(Screen& screen);

}  // namespace gfx
