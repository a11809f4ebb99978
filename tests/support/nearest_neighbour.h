#pragma once

// The tests' own nearest neighbour, the oracle for pictures drawn at a scale: device pixel d of
// a side `scaled` pixels long shows the source pixel i (of `source`) whose extent,
// [i, i + 1) * scaled / source in device pixels, holds d's centre d + 1/2. Worked out from the
// source pixels' side with exact integer comparisons, one pair at a time: slow and plain, and
// sharing nothing with the program's maps.

#include <cstdint>
#include <vector>

namespace test_support {

// For each device pixel along a side, the source pixel it shows (-1 for none, which a scaled
// side at least as long as the source never leaves).
inline std::vector<int> nearest_sources(int scaled, int source) {
    std::vector<int> shows(static_cast<std::size_t>(scaled > 0 ? scaled : 0), -1);
    for (int i = 0; i < source; ++i) {
        for (int d = 0; d < scaled; ++d) {
            // i <= (d + 1/2) * source / scaled < i + 1, times 2 * scaled.
            const std::int64_t centre = (2 * std::int64_t{d} + 1) * source;
            if (2 * std::int64_t{i} * scaled <= centre && centre < 2 * std::int64_t{i + 1} * scaled)
                shows[static_cast<std::size_t>(d)] = i;
        }
    }
    return shows;
}

}  // namespace test_support
