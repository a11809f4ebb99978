/*
 * Turns an RgbaPicture into PNG file bytes. encode_png flattens the pixels into unfiltered RGBA
 * rows, zlib_stored wraps those rows in uncompressed deflate blocks followed by an Adler-32, and
 * put_chunk frames the header, the image data and the end marker as chunks, each closed by a
 * CRC-32. The CRC lookup table is built once at compile time and shared by every crc32 call.
 * Nothing is kept between calls.
 */
#include "assets/art/png_writer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace art {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Each entry is the CRC of one byte value after eight shift-and-xor steps with the reflected
// CRC-32 polynomial, so crc32 can consume a whole byte with one lookup.
constexpr std::array<std::uint32_t, 256> make_crc_table() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> crc_table = make_crc_table();

void put_u32_be(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void put_u16_le(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Length, type, data, then the CRC of type and data.
void put_chunk(Bytes& out, std::string_view type, const Bytes& data) {
    put_u32_be(out, static_cast<std::uint32_t>(data.size()));
    // typed_from marks where the type begins, because the chunk CRC covers the type and the data
    // but not the length written just before them.
    const std::size_t typed_from = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    put_u32_be(out, crc32(std::span(out).subspan(typed_from)));
}

// A zlib stream of stored blocks: header (deflate, 32K window, no dictionary, check bits so
// that the header is a multiple of 31), blocks of at most 65535 bytes, then Adler-32.
Bytes zlib_stored(const Bytes& raw) {
    Bytes out = {0x78, 0x01};
    constexpr std::size_t max_block = 65535;
    std::size_t at = 0;
    do {
        // On empty input, length is 0 and last is true, so the do-while still emits one empty
        // final block and the stream stays well formed.
        const std::size_t length = std::min(max_block, raw.size() - at);
        const bool last = at + length == raw.size();
        out.push_back(last ? 1 : 0);  // BFINAL, and BTYPE 00: stored
        put_u16_le(out, static_cast<std::uint16_t>(length));
        // NLEN is the ones' complement of LEN, cut to 16 bits by the cast: a length of 300
        // (0x012C) gives 0xFED3.
        put_u16_le(out, static_cast<std::uint16_t>(~length));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                   raw.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    } while (at < raw.size());
    // Adler-32 covers the uncompressed rows and is stored big-endian, while LEN and NLEN above are
    // little-endian.
    put_u32_be(out, adler32(raw));
    return out;
}

}  // namespace

std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (const std::uint8_t b : bytes)
        c = crc_table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t adler32(std::span<const std::uint8_t> bytes) {
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const std::uint8_t byte : bytes) {
        // Reducing modulo 65521 at every byte keeps a and b below that value, so the sums never
        // overflow 32 bits.
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

std::vector<std::uint8_t> encode_png(const RgbaPicture& picture) {
    if (picture.width <= 0 || picture.height <= 0) return {};
    const std::size_t width = static_cast<std::size_t>(picture.width);
    const std::size_t height = static_cast<std::size_t>(picture.height);
    // A pixel buffer that does not match width x height is rejected before the row loop, which
    // indexes pixels by y * width + x.
    if (picture.pixels.size() != width * height) return {};

    Bytes raw;
    // Each row is one filter byte plus four bytes per pixel: a 16x16 icon gives 16 * 65 = 1040
    // bytes.
    raw.reserve(height * (1 + width * 4));
    for (std::size_t y = 0; y < height; ++y) {
        raw.push_back(0);  // filter: none
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint32_t p = picture.pixels[y * width + x];
            // Reorders 0xAARRGGBB into the R, G, B, A byte order that colour type 6 stores.
            raw.push_back(static_cast<std::uint8_t>(p >> 16));
            raw.push_back(static_cast<std::uint8_t>(p >> 8));
            raw.push_back(static_cast<std::uint8_t>(p));
            raw.push_back(static_cast<std::uint8_t>(p >> 24));
        }
    }

    Bytes header;
    put_u32_be(header, static_cast<std::uint32_t>(width));
    put_u32_be(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive, no interlace

    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    put_chunk(out, "IHDR", header);
    put_chunk(out, "IDAT", zlib_stored(raw));
    // IEND has no data, so its chunk is a zero length, the type, and the CRC of the type alone.
    put_chunk(out, "IEND", {});
    return out;
}

}  // namespace art
