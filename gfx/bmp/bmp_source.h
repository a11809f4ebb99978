#pragma once

// Where a bitmap's bytes come from: bytes already in memory, or a file read piece by piece so
// that only the parts the decoder asks for are ever read.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace gfx {

struct BmpSource {
    // Bytes in the whole file, as known before reading it. A file that shrinks while it is
    // read gives short reads below this size; nothing past it is ever asked for.
    std::uint64_t size = 0;
    // Copies the bytes at `offset` into `out` and says how many it got: fewer than asked when
    // the source ends (or fails) first.
    std::function<std::size_t(std::uint64_t offset, std::span<std::uint8_t> out)> read;
};

// Reads `out.size()` bytes at `offset`; false unless all of them are there.
inline bool read_exact(const BmpSource& source, std::uint64_t offset, std::span<std::uint8_t> out) {
    // offset <= size first, so that size - offset cannot wrap.
    if (offset > source.size || out.size() > source.size - offset) return false;
    return out.empty() || source.read(offset, out) == out.size();
}

// A source over bytes in memory, which must outlive it.
BmpSource memory_source(std::span<const std::uint8_t> bytes);

}  // namespace gfx
