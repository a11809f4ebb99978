#pragma once

// Whether SDL is to show the window, and with which video driver, decided before SDL starts:
// SDL never fails for want of a display (it falls back to an off-screen driver), and its
// Wayland driver crashes on a compositor that offers no seat. X11 is not SDL's: the facility
// speaks it itself (gfx/x11/).

namespace gfx {

// nullptr: not SDL's to show (no Wayland compositor with a seat, or X11 chosen). "": leave it
// to SDL (the user's SDL_VIDEODRIVER). Otherwise the driver's name ("wayland").
const char* video_driver_to_use();

// Whether a driver shows nothing to anyone (it draws into memory), so its window can never
// have the keyboard.
bool invisible_driver(const char* driver);

}  // namespace gfx
