/*
 * Turns XRGB8888 framebuffer rows into an X visual's pixel format through three 256-entry tables,
 * one per channel. make_pixel_converter checks the pixel size and masks, then fills each table
 * with an 8-bit channel value scaled to the mask's width and shifted into place. convert_row then
 * either copies rows unchanged or, per pixel, ORs the three lookups and writes the value's low
 * bytes in the layout's byte order.
 */
#include "gfx/x11/pixel_format.h"

#include <bit>
#include <cstring>

namespace gfx {
namespace {

struct Channel {
    int shift = 0;
    int bits = 0;
};

// Example: mask 0x07E0 gives shift 5 and 6 bits, and 0x07E0 >> 5 == 0x3F == (1 << 6) - 1, so it is
// accepted; a mask with a gap such as 0x0505 fails that test.
std::optional<Channel> channel_of(std::uint32_t mask) {
    if (mask == 0) return std::nullopt;
    Channel c;
    c.shift = std::countr_zero(mask);
    c.bits = std::popcount(mask);
    // One run of bits, no wider than two bytes.
    if (c.bits > 16 || (mask >> c.shift) != (std::uint32_t{1} << c.bits) - 1) return std::nullopt;
    return c;
}

// An 8-bit value at `c`'s width: its top bits, or its bits repeated down a wider channel.
std::uint32_t scaled(std::uint32_t value, int bits) {
    if (bits <= 8) return value >> (8 - bits);
    std::uint32_t wide = 0;
    int filled = 0;
    // Example at 10 bits: 0xFF repeats to 0xFFFF (filled 16), then >> 6 gives 0x3FF, the channel's
    // maximum. At 5 bits, 0xFF >> 3 gives 0x1F.
    while (filled < bits) {
        wide = wide << 8 | value;
        filled += 8;
    }
    return wide >> (filled - bits);
}

void fill(std::array<std::uint32_t, 256>& table, Channel c) {
    for (std::uint32_t v = 0; v < 256; ++v)
        table[v] = scaled(v, c.bits) << c.shift;
}

}  // namespace

std::optional<PixelConverter> make_pixel_converter(const PixelLayout& layout) {
    if (layout.bits_per_pixel != 16 && layout.bits_per_pixel != 24 && layout.bits_per_pixel != 32)
        return std::nullopt;
    const auto red = channel_of(layout.red_mask);
    const auto green = channel_of(layout.green_mask);
    const auto blue = channel_of(layout.blue_mask);
    if (!red || !green || !blue) return std::nullopt;
    // Computed in 64 bits because 1 << 32 overflows a 32-bit shift. No mask may reach past the
    // pixel's bits.
    const std::uint64_t top = std::uint64_t{1} << layout.bits_per_pixel;
    if ((layout.red_mask | layout.green_mask | layout.blue_mask) >= top) return std::nullopt;
    PixelConverter converter;
    converter.bytes_per_pixel = layout.bits_per_pixel / 8;
    converter.msb_first = layout.msb_first;
    converter.straight = layout.bits_per_pixel == 32 && layout.red_mask == 0xFF0000 &&
                         layout.green_mask == 0x00FF00 && layout.blue_mask == 0x0000FF &&
                         layout.msb_first == (std::endian::native == std::endian::big);
    fill(converter.red, *red);
    fill(converter.green, *green);
    fill(converter.blue, *blue);
    return converter;
}

void convert_row(const PixelConverter& converter, const Pixel* source, int count,
                 unsigned char* destination) {
    if (count <= 0) return;
    if (converter.straight) {
        std::memcpy(destination, source, static_cast<std::size_t>(count) * sizeof(Pixel));
        return;
    }
    const int bytes = converter.bytes_per_pixel;
    for (int i = 0; i < count; ++i) {
        const Pixel p = source[i];
        const std::uint32_t value = converter.red[p >> 16 & 0xFF] | converter.green[p >> 8 & 0xFF] |
                                    converter.blue[p & 0xFF];
        unsigned char* out = destination + static_cast<std::ptrdiff_t>(i) * bytes;
        for (int b = 0; b < bytes; ++b) {
            // Example: a 16-bit value 0xF800 is written F8 00 when msb_first, else 00 F8.
            const int shift = converter.msb_first ? 8 * (bytes - 1 - b) : 8 * b;
            out[b] = static_cast<unsigned char>(value >> shift);
        }
    }
}

}  // namespace gfx
