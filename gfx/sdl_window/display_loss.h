#pragma once

// What happens when the window system goes away under the window: the X server ends, another
// client kills our connection (xkill, a window manager's force-quit) or destroys our window;
// the Wayland compositor ends.
//
// Xlib's own answer is to print a message and call exit() from the window's thread; exit
// handlers then join that very thread and the process aborts. The window's thread cannot go on
// either (every SDL call would touch the dead connection). So the process ends there and then,
// silently, through _exit with display_lost_exit_status. Nothing needs restoring: while a
// window is shown the terminal is left as it was.

#include <signal.h>

struct SDL_Window;

namespace gfx {

// Replaces Xlib's process-wide handlers, silent from then on. Call before SDL opens a display.
void end_process_on_display_loss();

// SIGPIPE blocked on the calling thread for a scope, and so in every thread it starts meanwhile.
// A write to a connection the server has closed raises SIGPIPE, which would kill the process
// before Xlib sees the error; blocked, the write fails with EPIPE and the handler above runs.
// Held while SDL connects and the window's thread is started, which keeps it for good; the
// program's own thread gets its mask back.
class SigpipeBlocked {
  public:
    SigpipeBlocked();
    ~SigpipeBlocked();
    SigpipeBlocked(const SigpipeBlocked&) = delete;
    SigpipeBlocked& operator=(const SigpipeBlocked&) = delete;

  private:
    sigset_t saved_{};
};

// The window whose loss counts as losing the display (nullptr: none). For X11, its destruction
// by another client; for Wayland, its connection's failure, which SDL does not report: call
// end_process_if_wayland_lost on the window's thread, once a cycle.
void watch_for_window_loss(SDL_Window* window);
void end_process_if_wayland_lost();

}  // namespace gfx
