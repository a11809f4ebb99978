// The program's icon: the unicorn's head at every theme size, and the committed PNG files are
// exactly what the art code draws.
#include "assets/art/icon_art.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/art/png_writer.h"
#include "assets/art/unicorn_palette.h"
#include "tests/assets/bmp24_reader.h"
#include "tests/support/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string icon_path(const std::filesystem::path& root, int size) {
    const std::string side = std::to_string(size);
    return (root / "icons/hicolor" / (side + "x" + side) / "apps/unicorn.png").string();
}

Bytes read_bytes(const std::string& path) {
    return art_test::read_file(path).value_or(Bytes{});
}

bool shows(const art::RgbaPicture& icon, art::Colour colour) {
    for (const std::uint32_t p : icon.pixels) {
        if (p >> 24 == 0xFF && (p & 0xFFFFFF) == colour) return true;
    }
    return false;
}

TEST(Icon, IsTheHeadWithHornAndEyeOnATransparentGround) {
    for (const int size : art::icon_sizes) {
        SCOPED_TRACE(size);
        const art::RgbaPicture icon = art::draw_icon(size);
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        ASSERT_EQ(icon.pixels.size(), static_cast<std::size_t>(size * size));
        // Above the mane and left of the horn there is nothing: the top-left corner is clear.
        EXPECT_EQ(icon.pixels[0] >> 24, 0u);
        // The face is opaque white: the middle of the head, just under the eye line.
        const std::uint32_t face =
            icon.pixels[static_cast<std::size_t>(size * 9 / 16 * size + size * 11 / 16)];
        EXPECT_EQ(face >> 24, 0xFFu) << std::hex << face;
    }
    // Large enough that whole sprite pixels survive the resampling unmixed.
    const art::RgbaPicture big = art::draw_icon(128);
    EXPECT_TRUE(shows(big, art::unicorn_palette::horn));
    EXPECT_TRUE(shows(big, art::unicorn_palette::iris));
    EXPECT_TRUE(shows(big, art::unicorn_palette::body));
}

TEST(Icon, SmallSizesBlendEdgesInsteadOfDroppingThem) {
    const art::RgbaPicture small = art::draw_icon(16);
    bool partly_covered = false;
    for (const std::uint32_t p : small.pixels) {
        const std::uint32_t alpha = p >> 24;
        if (alpha > 0 && alpha < 0xFF) partly_covered = true;
    }
    EXPECT_TRUE(partly_covered);
}

TEST(Icon, NoPictureForSizesBelowOne) {
    EXPECT_TRUE(art::draw_icon(0).pixels.empty());
    EXPECT_TRUE(art::draw_icon(-16).pixels.empty());
}

TEST(CommittedIcons, MatchWhatTheArtCodeDraws) {
    for (const int size : art::icon_sizes) {
        const Bytes committed = read_bytes(icon_path(UNICORN_ASSETS_DIR, size));
        EXPECT_TRUE(committed == art::encode_png(art::draw_icon(size)))
            << icon_path(UNICORN_ASSETS_DIR, size)
            << " is stale or missing: rebuild the target regenerate_art";
    }
}

TEST(CommittedIcons, DrawArtWritesThemAtEveryThemeSize) {
    const test_support::TempDir folder("draw_art_icons");
    const std::filesystem::path& dir = folder.path();
    const std::string command =
        std::string("\"") + UNICORN_DRAW_ART + "\" \"" + dir.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const int size : art::icon_sizes) {
        const Bytes written = read_bytes(icon_path(dir, size));
        EXPECT_FALSE(written.empty()) << icon_path(dir, size);
        EXPECT_TRUE(written == read_bytes(icon_path(UNICORN_ASSETS_DIR, size))) << size;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
