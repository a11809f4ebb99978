#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace art {

// A picture with see-through parts, for the icon: pixels 0xAARRGGBB, row after row from the
// top, alpha 0 fully transparent.
struct RgbaPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// The picture as a PNG file: 8-bit RGBA, no interlace, every row unfiltered, the zlib stream
// made of stored (uncompressed) blocks. Empty when the picture has no pixels or its pixel
// count does not match its size. Icons are small, so compression would buy little; stored
// blocks keep the writer short enough to check by eye.
std::vector<std::uint8_t> encode_png(const RgbaPicture& picture);

// The checksums PNG needs: CRC-32 (ISO 3309, as in PNG chunks) and zlib's Adler-32.
std::uint32_t crc32(std::span<const std::uint8_t> bytes);
std::uint32_t adler32(std::span<const std::uint8_t> bytes);

}  // namespace art
