#pragma once

// The desktop's scale on X11: its Xft.dpi over 96. Desktops at 2x publish "Xft.dpi: 192" in the
// root window's RESOURCE_MANAGER property (GNOME, KDE and Xfce on X11 do; GTK, Qt, GLFW and SDL
// read it); none set means 1.
//
// Read by hand from the text Xlib fetched when it opened the display (XResourceManagerString:
// no round trip), not through Xrm: one "name:\tvalue" line needs no resource database, and Xrm
// would bring a dozen more functions to load for it.

#include <optional>
#include <string_view>

#include "gfx/window/picture_scale.h"

// Xlib's own declaration, repeated so that the reading above can be tested without X's headers
// (their macros clash with the test framework's names).
typedef struct _XDisplay Display;

namespace gfx {

// The Xft.dpi setting in a RESOURCE_MANAGER text (lines of "name:\tvalue"), in thousandths of
// a dot per inch: the last line naming it decides. nullopt when no line does, or the last one's
// value is not a positive decimal number (at most 6 digits before the point; digits beyond the
// third after it are dropped).
std::optional<long> xft_dpi_thousandths(std::string_view resources);

// The picture's size on this display at its desktop's scale.
PictureSize desktop_picture_size(Display* display, int width, int height);

}  // namespace gfx
