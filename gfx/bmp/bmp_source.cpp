/*
 * Wraps bytes already in memory as a BmpSource, whose reader copies what lies in range.
 */
#include "gfx/bmp/bmp_source.h"

#include <cstring>

namespace gfx {

BmpSource memory_source(std::span<const std::uint8_t> bytes) {
    return {bytes.size(),
            [bytes](std::uint64_t offset, std::span<std::uint8_t> out) -> std::size_t {
                if (offset >= bytes.size()) return 0;
                const std::size_t at = static_cast<std::size_t>(offset);
                // With 100 bytes, offset 90 and 16 asked for, this gives 10.
                const std::size_t count = std::min(out.size(), bytes.size() - at);
                std::memcpy(out.data(), bytes.data() + at, count);
                return count;
            }};
}

}  // namespace gfx
