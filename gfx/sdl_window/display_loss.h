#pragma once

// What happens when the Wayland compositor goes away under the window: SDL does not report it,
// and every later SDL call would touch the dead connection. So the process ends there and
// then, silently, through _exit with display_lost_exit_status. Nothing needs restoring: while a
// window is shown the terminal is left as it was.

struct SDL_Window;

namespace gfx {

// The window whose connection's failure counts as losing the display (nullptr: none). Call
// end_process_if_wayland_lost on the window's thread, once a cycle.
void watch_for_window_loss(SDL_Window* window);
void end_process_if_wayland_lost();

}  // namespace gfx
