#pragma once

#include "assets/art/png_writer.h"

namespace art {

// The sizes the desktop's icon theme (hicolor) looks for, in pixels a side.
inline constexpr int icon_sizes[] = {16, 32, 48, 64, 128};

// The program's icon at size x size: the unicorn's head, cut from the sprite's gathered frame
// and resampled, transparent where the sprite is see-through. Any size from 1 up works.
RgbaPicture draw_icon(int size);

}  // namespace art
