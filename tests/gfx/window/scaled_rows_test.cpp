// The picture copied into a window's buffer at a scale: every whole scale from 1 to 4 and the
// fractional ones of 125, 150 and 175 %, in a window of the picture's size, larger (black
// around: untouched) and smaller (its middle); all rows, then a band of rows alone; in the
// framebuffer's own format and through a conversion. Every window pixel is checked against the
// tests' own nearest neighbour (tests/support/nearest_neighbour.h).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/window/scaled_rows.h"
#include "tests/support/case_name.h"
#include "tests/support/nearest_neighbour.h"

namespace {

constexpr int image_width = 240, image_height = 160;
constexpr gfx::Pixel untouched = 0x5A5A5A5A;  // the buffer before the copy: no frame has it

// A frame whose every pixel says where it is and which frame it is: x in the low byte and bit
// 8, y in bits 9-16, the frame's number above.
gfx::Image numbered_frame(gfx::Pixel number) {
    gfx::Image frame{image_width, image_height,
                     std::vector<gfx::Pixel>(static_cast<std::size_t>(image_width) * image_height)};
    for (int y = 0; y < image_height; ++y)
        for (int x = 0; x < image_width; ++x)
            frame.at(x, y) =
                number << 24 | static_cast<gfx::Pixel>(y) << 9 | static_cast<gfx::Pixel>(x);
    return frame;
}

// A window's buffer with a few bytes of padding at the end of each line, as a backend's may
// have, and guard lines above and below it that a copy must not reach; all of it `untouched`
// at first.
struct Buffer {
    static constexpr int guard_lines = 256;  // more than any case cuts off above or below
    int width = 0;
    int height = 0;
    int bytes_per_pixel = 4;
    std::ptrdiff_t bytes_per_line = 0;
    std::vector<unsigned char> bytes;

    Buffer(int w, int h, int pixel_bytes)
        : width(w), height(h), bytes_per_pixel(pixel_bytes), bytes_per_line(w * pixel_bytes + 12) {
        // Every byte of `untouched`.
        bytes.assign(static_cast<std::size_t>(bytes_per_line) *
                         static_cast<std::size_t>(h + 2 * guard_lines),
                     0x5A);
    }
    unsigned char* top_left() { return bytes.data() + guard_lines * bytes_per_line; }
    gfx::WindowBuffer target() {
        gfx::WindowBuffer t;
        t.data = top_left();
        t.bytes_per_line = bytes_per_line;
        t.bytes_per_pixel = bytes_per_pixel;
        return t;
    }
    gfx::Pixel at(int x, int y) const {
        gfx::Pixel p = 0;
        std::memcpy(&p, bytes.data() + (y + guard_lines) * bytes_per_line + x * bytes_per_pixel,
                    static_cast<std::size_t>(bytes_per_pixel));
        return bytes_per_pixel == 4 ? p : p & 0xFFFF;
    }
    // Whether the guard lines and the padding at the end of each line are as they were.
    bool outside_untouched() const {
        for (int line = 0; line < height + 2 * guard_lines; ++line) {
            const bool guard = line < guard_lines || line >= height + guard_lines;
            const std::ptrdiff_t from = guard ? 0 : std::ptrdiff_t{width} * bytes_per_pixel;
            for (std::ptrdiff_t i = from; i < bytes_per_line; ++i)
                if (bytes[static_cast<std::size_t>(line * bytes_per_line + i)] != 0x5A)
                    return false;
        }
        return true;
    }
};

struct ScaleCase {
    const char* name;
    int window_width, window_height;
    gfx::PictureSize size;   // the picture's in the window
    int offset_x, offset_y;  // its top-left corner in the window, worked out by hand
};

void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.name;
}

// What the window should show at (x, y): the framebuffer pixel its centre falls on, by the
// oracle, or nothing (the border) outside the picture.
struct Expected {
    std::vector<int> columns;  // for each scaled column, the framebuffer's
    std::vector<int> rows;
    int offset_x = 0;
    int offset_y = 0;

    explicit Expected(const ScaleCase& c)
        : columns(test_support::nearest_sources(c.size.width, image_width)),
          rows(test_support::nearest_sources(c.size.height, image_height)),
          offset_x(c.offset_x),
          offset_y(c.offset_y) {}

    // The framebuffer pixel (x, y) of the window shows: nullopt on the border.
    std::optional<std::pair<int, int>> source(int x, int y) const {
        const int sx = x - offset_x, sy = y - offset_y;
        if (sx < 0 || sy < 0 || sx >= static_cast<int>(columns.size()) ||
            sy >= static_cast<int>(rows.size()))
            return std::nullopt;
        return std::pair{columns[static_cast<std::size_t>(sx)], rows[static_cast<std::size_t>(sy)]};
    }
};

// Every pixel of `buffer` against the frames: a pixel whose framebuffer row is in `band` shows
// `after`, any other `before` (or `untouched` when `before` is null); the border stays
// untouched. `convert` turns an expected framebuffer pixel into the buffer's format.
::testing::AssertionResult shows(const Buffer& buffer, const Expected& expected,
                                 const gfx::Image* before, const gfx::Image& after,
                                 gfx::RowSpan band, gfx::Pixel (*convert)(gfx::Pixel)) {
    if (!buffer.outside_untouched())
        return ::testing::AssertionFailure() << "written outside the window's lines";
    for (int y = 0; y < buffer.height; ++y) {
        for (int x = 0; x < buffer.width; ++x) {
            const auto from = expected.source(x, y);
            gfx::Pixel want = untouched;
            if (from) {
                const auto [sx, sy] = *from;
                const bool fresh = sy >= band.first_row && sy <= band.last_row;
                if (fresh)
                    want = convert(after.at(sx, sy));
                else if (before != nullptr)
                    want = convert(before->at(sx, sy));
            }
            if (!from && buffer.bytes_per_pixel != 4) want &= 0xFFFF;
            if (buffer.at(x, y) != want) {
                std::ostringstream out;
                out << "window pixel (" << x << ", " << y << ") is " << std::hex << buffer.at(x, y)
                    << ", expected " << want;
                if (from)
                    out << std::dec << ", framebuffer (" << from->first << ", " << from->second
                        << ")";
                return ::testing::AssertionFailure() << out.str();
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// The window rows showing framebuffer rows `band`, by the oracle; empty when none.
gfx::RowSpan expected_window_rows(const Buffer& buffer, const Expected& expected,
                                  gfx::RowSpan band) {
    gfx::RowSpan rows;
    for (int y = 0; y < buffer.height; ++y) {
        const int sy = y - expected.offset_y;
        if (sy < 0 || sy >= static_cast<int>(expected.rows.size())) continue;
        const int row = expected.rows[static_cast<std::size_t>(sy)];
        if (row < band.first_row || row > band.last_row) continue;
        if (rows.empty()) rows.first_row = y;
        rows.last_row = y;
    }
    return rows;
}

gfx::Pixel as_is(gfx::Pixel p) {
    return p;
}

// A 16-bit format of the test's own: the low byte's top 5 bits, then the frame's number's
// low 3 bits, then y's low 8 bits. Only needs to differ from copying and keep what it is fed.
gfx::Pixel packed16(gfx::Pixel p) {
    return (p & 0xF8) >> 3 | (p >> 24 & 0x7) << 5 | (p >> 9 & 0xFF) << 8;
}

void convert_to_packed16(const void* context, const gfx::Pixel* pixels, int count,
                         unsigned char* row) {
    *static_cast<int*>(const_cast<void*>(context)) += 1;
    for (int i = 0; i < count; ++i) {
        const auto value = static_cast<std::uint16_t>(packed16(pixels[i]));
        std::memcpy(row + 2 * i, &value, 2);
    }
}

bool same(gfx::RowSpan a, gfx::RowSpan b) {
    return (a.empty() && b.empty()) || (a.first_row == b.first_row && a.last_row == b.last_row);
}

class ScaledCopy : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaledCopy, EveryWindowPixelShowsItsNearestFramebufferPixel) {
    const ScaleCase& c = GetParam();
    gfx::ScaledRows scaled =
        gfx::scaled_rows(c.window_width, c.window_height, image_width, image_height, c.size);
    EXPECT_EQ(scaled.box.offset_x, c.offset_x);
    EXPECT_EQ(scaled.box.offset_y, c.offset_y);
    const Expected expected(c);
    Buffer buffer(c.window_width, c.window_height, 4);
    const gfx::Image first = numbered_frame(1);
    const gfx::RowSpan all{0, image_height - 1};
    const gfx::RowSpan written = gfx::copy_scaled_rows(scaled, first, all, buffer.target());
    EXPECT_TRUE(shows(buffer, expected, nullptr, first, all, as_is));
    EXPECT_TRUE(same(written, expected_window_rows(buffer, expected, all)));

    // Rows marked partly: a band, the rest keeps the first frame.
    const gfx::Image second = numbered_frame(2);
    const gfx::RowSpan band{53, 71};
    const gfx::RowSpan rewritten = gfx::copy_scaled_rows(scaled, second, band, buffer.target());
    EXPECT_TRUE(shows(buffer, expected, &first, second, band, as_is));
    EXPECT_TRUE(same(rewritten, expected_window_rows(buffer, expected, band)))
        << "rows " << rewritten.first_row << "-" << rewritten.last_row;
    EXPECT_TRUE(same(gfx::window_rows(scaled, band), rewritten));
}

TEST_P(ScaledCopy, AWidenedRowIsConvertedOnceIntoABufferOfItsOwnFormat) {
    const ScaleCase& c = GetParam();
    gfx::ScaledRows scaled =
        gfx::scaled_rows(c.window_width, c.window_height, image_width, image_height, c.size);
    const Expected expected(c);
    Buffer buffer(c.window_width, c.window_height, 2);
    int conversions = 0;
    gfx::WindowBuffer target = buffer.target();
    target.convert = convert_to_packed16;
    target.context = &conversions;
    const gfx::Image first = numbered_frame(1);
    const gfx::RowSpan band{10, 19};
    gfx::copy_scaled_rows(scaled, first, gfx::RowSpan{0, image_height - 1}, target);
    const gfx::Image second = numbered_frame(6);
    conversions = 0;
    gfx::copy_scaled_rows(scaled, second, band, target);
    EXPECT_TRUE(shows(buffer, expected, &first, second, band, packed16));
    // Once a framebuffer row the window shows, however many window rows show it.
    int shown_rows = 0;
    for (int y = band.first_row; y <= band.last_row; ++y)
        if (!gfx::window_rows(scaled, gfx::RowSpan{y, y}).empty()) ++shown_rows;
    EXPECT_EQ(conversions, shown_rows);
}

// Offsets: the picture centred, the odd pixel of border right and below; a window smaller than
// the picture shows its middle, the odd pixel cut left and top.
INSTANTIATE_TEST_SUITE_P(
    , ScaledCopy,
    ::testing::Values(ScaleCase{"Scale1", 240, 160, {240, 160}, 0, 0},
                      ScaleCase{"Scale2", 480, 320, {480, 320}, 0, 0},
                      ScaleCase{"Scale3", 720, 480, {720, 480}, 0, 0},
                      ScaleCase{"Scale4", 960, 640, {960, 640}, 0, 0},
                      ScaleCase{"Scale125", 300, 200, {300, 200}, 0, 0},
                      ScaleCase{"Scale150", 360, 240, {360, 240}, 0, 0},
                      ScaleCase{"Scale175", 420, 280, {420, 280}, 0, 0},
                      ScaleCase{"Scale1InALargerWindow", 401, 299, {240, 160}, 80, 69},
                      ScaleCase{"Scale2InALargerWindow", 1000, 700, {480, 320}, 260, 190},
                      ScaleCase{"Scale3InAnOddlyLargerWindow", 1001, 603, {720, 480}, 140, 61},
                      ScaleCase{"Scale4Maximised", 1024, 741, {960, 640}, 32, 50},
                      ScaleCase{"Scale150InALargerWindow", 401, 251, {360, 240}, 20, 5},
                      ScaleCase{"Scale2InASmallerWindow", 300, 200, {480, 320}, -90, -60},
                      ScaleCase{"Scale3CutMidBlock", 303, 197, {720, 480}, -209, -142},
                      ScaleCase{"Scale175InASmallerWindow", 301, 199, {420, 280}, -60, -41},
                      ScaleCase{"NoWindow", 0, 0, {480, 320}, -240, -160}),
    case_test::case_name);

// The widths in device pixels of the first framebuffer pixels of a row, as the window shows
// them.
std::vector<int> widths_of_first_pixels(gfx::PictureSize size, int count) {
    gfx::ScaledRows scaled =
        gfx::scaled_rows(size.width, size.height, image_width, image_height, size);
    Buffer buffer(size.width, size.height, 4);
    gfx::copy_scaled_rows(scaled, numbered_frame(0), gfx::RowSpan{0, 0}, buffer.target());
    std::vector<int> widths(static_cast<std::size_t>(count), 0);
    for (int x = 0; x < size.width; ++x) {
        const auto column = static_cast<int>(buffer.at(x, 0) & 0x1FF);
        if (column < count) ++widths[static_cast<std::size_t>(column)];
    }
    return widths;
}

// Each pixel 1 or 2 device pixels wide, in a pattern that repeats every 4 (125 %, 175 %) or 2
// (150 %) pixels: (i + 1/2) / scale rounded down, worked out by hand.
TEST(FractionalScale, RepeatsTheSameWidths) {
    EXPECT_EQ(widths_of_first_pixels({300, 200}, 8), (std::vector<int>{1, 1, 2, 1, 1, 1, 2, 1}));
    EXPECT_EQ(widths_of_first_pixels({360, 240}, 8), (std::vector<int>{1, 2, 1, 2, 1, 2, 1, 2}));
    EXPECT_EQ(widths_of_first_pixels({420, 280}, 8), (std::vector<int>{2, 1, 2, 2, 2, 1, 2, 2}));
    EXPECT_EQ(widths_of_first_pixels({480, 320}, 4), (std::vector<int>{2, 2, 2, 2}));
}

TEST(WholeScale, IsKnownAsBlocks) {
    EXPECT_EQ(gfx::scaled_rows(480, 320, image_width, image_height, {480, 320}).block, 2);
    EXPECT_EQ(gfx::scaled_rows(960, 640, image_width, image_height, {960, 640}).block, 4);
    EXPECT_EQ(gfx::scaled_rows(360, 240, image_width, image_height, {360, 240}).block, 0);
    // Twice as wide but not twice as high is not a block.
    EXPECT_EQ(gfx::scaled_rows(480, 240, image_width, image_height, {480, 240}).block, 0);
}

}  // namespace
