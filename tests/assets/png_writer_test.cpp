// The PNG writer, checked against published checksum values and decoded by ImageMagick (libpng
// and zlib underneath), which verifies every chunk CRC and the stream's Adler-32 itself.
#include "assets/art/png_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/assets/bmp24_reader.h"
#include "tests/support/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

TEST(PngChecksums, MatchTheirPublishedCheckValues) {
    // The standard check input of CRC catalogues, and the usual Adler-32 example.
    EXPECT_EQ(art::crc32(bytes_of("123456789")), 0xCBF43926u);
    EXPECT_EQ(art::crc32(bytes_of("IEND")), 0xAE426082u);  // every PNG's last four bytes
    EXPECT_EQ(art::adler32(bytes_of("Wikipedia")), 0x11E60398u);
    EXPECT_EQ(art::adler32(Bytes{}), 1u);
    // Long enough for both sums to wrap at 65521 many times over (value from Python's zlib).
    EXPECT_EQ(art::adler32(Bytes(100000, 0xFF)), 0x149A302Cu);
}

TEST(PngWriter, RefusesPicturesWithoutPixelsOrWithTheWrongCount) {
    EXPECT_TRUE(art::encode_png({0, 0, {}}).empty());
    EXPECT_TRUE(art::encode_png({-1, 2, {}}).empty());
    EXPECT_TRUE(art::encode_png({2, 2, {1, 2, 3}}).empty());
}

TEST(PngWriter, StartsWithTheSignatureAndAnRgbaHeader) {
    const Bytes png = art::encode_png({3, 2, std::vector<std::uint32_t>(6, 0xFF102030)});
    ASSERT_GE(png.size(), 33u);
    const Bytes expected = {
        0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',  // signature
        0,    0,   0,   13,  'I',  'H',  'D',  'R',   // IHDR, 13 bytes
        0,    0,   0,   3,                            // width
        0,    0,   0,   2,                            // height
        8,    6,   0,   0,   0,                       // 8-bit RGBA, deflate, filter 0, no interlace
    };
    EXPECT_EQ(Bytes(png.begin(), png.begin() + 29), expected);
}

// Decodes a PNG with ImageMagick into RGBA bytes; empty on failure, with `error` saying why.
Bytes decode_with_imagemagick(const Bytes& png, const std::string& stem, std::string& error) {
    const test_support::TempDir folder("png_writer");
    const std::string dir = folder.path().string();
    const std::string in = dir + "/" + stem + ".png";
    const std::string out = dir + "/" + stem + ".rgba";
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    std::remove(out.c_str());
    const std::string command =
        "stream -map rgba -storage-type char '" + in + "' '" + out + "' >'" + out + ".log' 2>&1";
    if (std::system(command.c_str()) != 0) {
        const Bytes log = art_test::read_file(out + ".log").value_or(Bytes{});
        error = command + ": " + std::string(log.begin(), log.end());
        return {};
    }
    return art_test::read_file(out).value_or(Bytes{});
}

TEST(PngWriter, ImageMagickReadsBackEveryPixelAcrossSeveralStoredBlocks) {
    if (std::system("command -v stream >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "ImageMagick's stream is missing (Debian package imagemagick)";
    }
    // 200 x 100 RGBA is 80100 bytes with the filter bytes: two stored blocks, the second short.
    art::RgbaPicture picture{200, 100, {}};
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const auto alpha = static_cast<std::uint32_t>((x * 7 + y) % 256);
            picture.pixels.push_back(alpha << 24 | static_cast<std::uint32_t>(x) << 16 |
                                     static_cast<std::uint32_t>(y) << 8 |
                                     static_cast<std::uint32_t>((x ^ y) & 0xFF));
        }
    }
    std::string error;
    const Bytes rgba = decode_with_imagemagick(art::encode_png(picture), "png_writer", error);
    ASSERT_EQ(rgba.size(), picture.pixels.size() * 4) << error;
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        const std::uint32_t p = picture.pixels[i];
        const std::uint32_t got = static_cast<std::uint32_t>(rgba[i * 4 + 3]) << 24 |
                                  static_cast<std::uint32_t>(rgba[i * 4]) << 16 |
                                  static_cast<std::uint32_t>(rgba[i * 4 + 1]) << 8 |
                                  rgba[i * 4 + 2];
        ASSERT_EQ(got, p) << "pixel (" << i % 200 << ", " << i / 200 << ")";
    }
}

}  // namespace
