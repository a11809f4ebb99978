#pragma once

// Whether the process could map `bytes` more of address space now. A limit on it (`ulimit -v`)
// is where allocations fail on Linux: a window system's libraries do not survive that partway
// (Xlib reads through the null of a failed allocation when it loads its locale), so a window is
// tried only with room for its whole life to spare, and the terminal serves otherwise.

#include <cstddef>

namespace gfx {

bool address_space_to_spare(std::size_t bytes);

}  // namespace gfx
