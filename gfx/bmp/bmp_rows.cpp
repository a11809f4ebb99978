/*
 * Turns one stored BMP row into 0xAARRGGBB pixels. convert_bmp_row picks a loop by bits per pixel.
 * Palette depths look indices up in format.palette, 24-bit rows and 32-bit rows whose channels sit
 * on byte boundaries copy bytes directly, and other masks go through from_fields. No state is kept
 * between calls.
 */
#include "gfx/bmp/bmp_rows.h"

#include <bit>
#include <cstring>

namespace gfx {

namespace {

constexpr Pixel opaque = 0xFF000000;

// Reads four bytes as little-endian on any host: bytes 10 20 30 40 give 0x40302010. On
// little-endian hosts memcpy does this without an aligned load.
std::uint32_t load_u32(const std::uint8_t* p) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    } else {
        return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
               static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    }
}

// B,G,R triples. All but the last pixel load four bytes at once (B,G,R and the next pixel's
// blue, dropped by the mask); the last is read byte by byte, as a row with no padding ends
// right after it.
void convert_24(const std::uint8_t* row, Pixel* out, std::size_t count) {
    const std::size_t wide = count - 1;  // count >= 1
    for (std::size_t i = 0; i < wide; ++i) {
        // For stored bytes 11 22 33 and a next blue of 44, the load is 0x44332211, which becomes
        // 0xFF332211.
        out[i] = opaque | (load_u32(row + 3 * i) & rgb_bits);
    }
    const std::uint8_t* last = row + 3 * wide;
    out[wide] = opaque | static_cast<std::uint32_t>(last[2]) << 16 |
                static_cast<std::uint32_t>(last[1]) << 8 | last[0];
}

// B,G,R,unused.
void convert_32_plain(const std::uint8_t* row, Pixel* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        out[i] = opaque | (load_u32(row + 4 * i) & rgb_bits);
}

// B,G,R,A stored as 0xAARRGGBB already.
void convert_32_argb(const std::uint8_t* row, Pixel* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        out[i] = load_u32(row + 4 * i);
}

Pixel from_fields(const BmpFormat& f, std::uint32_t value) {
    // Without alpha the top byte is forced to 0xFF. Each scaled channel lands in its own byte of
    // the result.
    const std::uint32_t a = f.has_alpha ? scale_field(f.alpha, value) << 24 : opaque;
    return a | scale_field(f.red, value) << 16 | scale_field(f.green, value) << 8 |
           scale_field(f.blue, value);
}

void convert_16_fields(const BmpFormat& f, const std::uint8_t* row, Pixel* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        // A 16-bit value is two little-endian bytes, so it is built byte by byte rather than with
        // load_u32.
        const std::uint32_t v = static_cast<std::uint32_t>(row[2 * i]) |
                                static_cast<std::uint32_t>(row[2 * i + 1]) << 8;
        out[i] = from_fields(f, v);
    }
}

void convert_32_fields(const BmpFormat& f, const std::uint8_t* row, Pixel* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        out[i] = from_fields(f, load_u32(row + 4 * i));
}

// Indices packed from the most significant bits. The palette has 256 entries, so any index
// a byte can hold is inside it.
void convert_8(const Pixel* palette, const std::uint8_t* row, Pixel* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        out[i] = palette[row[i]];
}

void convert_4(const Pixel* palette, const std::uint8_t* row, Pixel* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        // An even i takes the high nibble (shift 4) and an odd i the low one (shift 0). For i = 3
        // that is the low nibble of byte 1.
        out[i] = palette[(row[i / 2] >> (4 - 4 * (i % 2))) & 0x0F];
    }
}

void convert_1(const Pixel* palette, const std::uint8_t* row, Pixel* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        out[i] = palette[(row[i / 8] >> (7 - i % 8)) & 1];
}

bool byte_channels(const BmpFormat& f) {
    // When the channels are whole bytes in B,G,R order, the stored bytes already match the output
    // layout.
    return f.red.mask == 0x00FF0000 && f.green.mask == 0x0000FF00 && f.blue.mask == 0x000000FF;
}

}  // namespace

void convert_bmp_row(const BmpFormat& format, const std::uint8_t* row, Pixel* out,
                     std::size_t count) {
    // This return must come first, as convert_24 computes count - 1.
    if (count == 0) return;
    switch (format.bits_per_pixel) {
        case 1:
            return convert_1(format.palette.data(), row, out, count);
        case 4:
            return convert_4(format.palette.data(), row, out, count);
        case 8:
            return convert_8(format.palette.data(), row, out, count);
        case 16:
            return convert_16_fields(format, row, out, count);
        case 24:
            return convert_24(row, out, count);
        case 32:
            if (byte_channels(format) && !format.has_alpha) {
                return convert_32_plain(row, out, count);
            }
            // Here has_alpha is true, since the case without alpha returned above.
            if (byte_channels(format) && format.alpha.mask == 0xFF000000) {
                return convert_32_argb(row, out, count);
            }
            return convert_32_fields(format, row, out, count);
        // For any other depth nothing is written to out.
        default:
            return;
    }
}

}  // namespace gfx
