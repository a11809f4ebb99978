// The file loader on any system: names that open or not, whole, cut and empty files.

#include "gfx/bmp/bmp_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/gfx/bmp/bmp_file_fixture.h"
#include "tests/support/bmp_writer.h"

namespace gfx_test {
namespace {

using gfx::load_bmp_file;
using gfx::LoadResult;

// A null pointer, a never-written path in the fresh folder and an empty string all fail as
// cannot_open, and the image keeps the fill it was given before the first of them.
TEST(LoadBmpFile, NullOrMissingNameCannotOpenAndLeavesTheImage) {
    BmpFiles dir;
    gfx::Image image = filled(3, 2, fill);
    EXPECT_EQ(load_bmp_file(nullptr, &image), LoadResult::cannot_open);
    EXPECT_EQ(load_bmp_file((dir.path() / "missing.bmp").string().c_str(), &image),
              LoadResult::cannot_open);
    EXPECT_EQ(load_bmp_file("", &image), LoadResult::cannot_open);
    EXPECT_TRUE(same_pixels(filled(3, 2, fill), image));
}

TEST(LoadBmpFile, RegularFileDecodes) {
    BmpFiles dir;
    const std::string name = dir.write("picture.bmp", bmp_test::bmp24(3, 2, picture));
    gfx::Image image = filled(3, 2, fill);
    EXPECT_EQ(load_bmp_file(name.c_str(), &image), LoadResult::ok);
    EXPECT_TRUE(same_pixels(picture_image(), image));
}

TEST(LoadBmpFile, TruncatedFileKeepsTheRowsRead) {
    BmpFiles dir;
    const auto bytes = bmp_test::bmp24(3, 2, picture);
    const std::string name = dir.write("cut.bmp", bmp_test::truncated(bytes, bytes.size() - 1));
    gfx::Image image = filled(3, 2, fill);
    EXPECT_EQ(load_bmp_file(name.c_str(), &image), LoadResult::bad_bitmap);
    gfx::Image expected = picture_image();
    // Losing the last byte leaves the final stored row incomplete; the picture is bottom-up, so
    // that row is picture row 0, which keeps fill while row 1 is decoded.
    for (int x = 0; x < 3; ++x)
        expected.at(x, 0) = fill;  // the top row is stored last
    EXPECT_TRUE(same_pixels(expected, image));
}

// An empty file opens but holds no header, so it is bad_bitmap; the folder's own path does not
// open as a file, and neither load touches the image.
TEST(LoadBmpFile, EmptyFileIsBadAndDirectoryCannotOpen) {
    BmpFiles dir;
    const std::string empty = dir.write("empty.bmp", {});
    gfx::Image image = filled(3, 2, fill);
    EXPECT_EQ(load_bmp_file(empty.c_str(), &image), LoadResult::bad_bitmap);
    EXPECT_EQ(load_bmp_file(dir.path().string().c_str(), &image), LoadResult::cannot_open);
    EXPECT_TRUE(same_pixels(filled(3, 2, fill), image));
}

TEST(LoadBmpFile, NullImageIsBadOnceTheFileOpens) {
    BmpFiles dir;
    const std::string name = dir.write("picture.bmp", bmp_test::bmp24(3, 2, picture));
    // The null image is reported only once the name has opened: the same null image with a missing
    // file still gives cannot_open, not bad_bitmap.
    EXPECT_EQ(load_bmp_file(name.c_str(), nullptr), LoadResult::bad_bitmap);
    EXPECT_EQ(load_bmp_file((dir.path() / "missing.bmp").string().c_str(), nullptr),
              LoadResult::cannot_open);
}

}  // namespace
}  // namespace gfx_test
