#pragma once

// What shows the screen and feeds its keys. A backend meets the program only through its
// ScreenLink (gfx/screen_link.h); it may run a thread of its own, which it stops when destroyed,
// giving back everything it took (the window, the terminal's modes).
//
// The backends a build has are a table (backend_table), tried in its order: the first that
// shows the screen wins, and keys come from the terminal when none does. The environment
// variable UNICORN_GFX_BACKEND names one of them instead, for tests and for a session that
// misreports itself.

#include <cstdint>
#include <memory>
#include <span>

#include "gfx/facility.h"
#include "gfx/screen_link.h"

namespace gfx {

class Backend {
  public:
    virtual ~Backend() = default;
    // False for a window nobody can type into (a Wayland compositor without a keyboard): the
    // keys then come from the terminal, as without a window.
    virtual bool delivers_keys() const { return true; }
    // Whether its display has answered since the window was asked for: until then the keys
    // come from the terminal, so that a display that stops answering after it accepted the
    // connection (a wedged forwarding, a stopped server) leaves Escape a way to count.
    virtual bool answering() const { return true; }
    // Since when (steady_ms) its thread has waited on its display for an answer: inside a call
    // to its window system, or for a reply that the next frame needs; 0 while it waits for
    // nothing of the display's. Where a window has a process of its own, that process counts a
    // display that keeps it waiting for long as not answering (a server stopped with the window
    // up, or a library that lost the reply it waits for), and the terminal's keys count until
    // the answer comes.
    virtual std::int64_t waiting_on_display_since_ms() const { return 0; }
    // For a backend that could get no thread of its own: reads its input on the caller's
    // thread, without waiting. The facility calls it before each key read.
    virtual void pump() {}
    // The display is lost and the process ends now, from another thread: puts back at once
    // what this backend changed outside the process (the terminal's modes), without waiting for
    // its thread. Async-signal-safe work only.
    virtual void give_back() {}
};

// The process's exit status when the window system goes away under a window (the X server
// ends, the connection is killed, the window is destroyed by another client, the Wayland
// compositor ends): the run did not end by Escape, so it must not report success.
// 69 is EX_UNAVAILABLE of BSD's sysexits: "a service is unavailable".
inline constexpr int display_lost_exit_status = 69;

struct BackendEntry {
    const char* name;
    // Whether it can show a screen (a window, a canvas, memory).
    bool shows_screen;
    // Whether it reads keys with no screen to show (the terminal, memory).
    bool keys_alone;
    // Tried only when UNICORN_GFX_BACKEND names it (memory: nobody's keys, nothing shown).
    bool only_when_named;
    // Whether its start may wait on a display server's answer (a window system reached over a
    // socket); the terminal's keys are read meanwhile.
    bool waits_for_display;
    // The backend for `link`'s screen (0 x 0 when there is none to show), or nullptr when it
    // cannot be had here (no display, no library, no window). Returns once it can show the
    // screen; the window may appear while the program draws its first frame.
    std::unique_ptr<Backend> (*start)(ScreenLink& link);
};

// This build's backends, in the order they are tried.
std::span<const BackendEntry> backend_table();

}  // namespace gfx
