/*
 * Tracks, per buffer, the rows it lacks, and returns the rows that buffer target must copy.
 */
#include "gfx/window/buffer_rows.h"

#include <algorithm>

namespace gfx {

RowSpan rows_to_copy(std::span<RowSpan> lacking, std::size_t target, RowSpan fresh) {
    // Stays just the fresh rows if target is outside the span.
    RowSpan copy = fresh;
    for (std::size_t i = 0; i < lacking.size(); ++i) {
        if (i == target) {
            copy = joined(lacking[i], fresh);
            lacking[i] = RowSpan{};
        } else {
            lacking[i] = joined(lacking[i], fresh);
        }
    }
    return copy;
}

}  // namespace gfx
