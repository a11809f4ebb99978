#pragma once

// Which rows of the picture each of a window's buffers lacks. The display server may still be
// reading one buffer while the next frame goes into another, so a buffer written now misses
// whatever changed while it was away; only those rows and the new ones are copied into it.

#include <span>

#include "gfx/blit.h"

namespace gfx {

// The rows to copy into buffer `target` now that `fresh` rows of the picture changed: the rows
// it lacked and the fresh ones. Afterwards `target` lacks none and every other buffer lacks the
// fresh rows as well.
RowSpan rows_to_copy(std::span<RowSpan> lacking, std::size_t target, RowSpan fresh);

}  // namespace gfx
