#pragma once

// Which SDL video driver the window is to use, decided before SDL starts: SDL never fails for
// want of a display (it falls back to an off-screen driver), and its Wayland driver crashes on
// a compositor that offers no seat.

namespace gfx {

// nullptr: no screen. "": leave it to SDL (the user's SDL_VIDEODRIVER, or a Wayland
// compositor with a seat). Otherwise the driver's name ("x11").
const char* video_driver_to_use();

// Whether a driver shows nothing to anyone (it draws into memory), so its window can never
// have the keyboard.
bool invisible_driver(const char* driver);

}  // namespace gfx
