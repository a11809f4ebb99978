#pragma once

// What happens when the window system goes away under the window: the X server ends, another
// client kills our connection (xkill, a window manager's force-quit) or destroys our window.
//
// Xlib's own answer is to print a message and call exit() from the window's thread; exit
// handlers then join that very thread and the process aborts. The window's thread cannot go on
// either (every SDL call would touch the dead connection). So the process ends there and then,
// silently, through _exit with display_lost_exit_status. Nothing needs restoring: while a
// window is shown the terminal is left as it was.

#include <cstdint>

struct SDL_Window;

namespace gfx {

// Replaces Xlib's process-wide handlers, silent from then on. Call before SDL opens a display.
void end_process_on_display_loss();

// The X window whose destruction counts as losing the display; 0 for none.
void watch_x11_window(SDL_Window* window);

}  // namespace gfx
