#include "gfx/bmp/bmp_decode.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "gfx/bmp/bmp_header.h"
#include "gfx/bmp/bmp_rows.h"

namespace gfx {

namespace {

// Rows with little padding are read in runs of up to this many bytes; a run always holds at
// least one row.
constexpr std::uint64_t run_bytes = std::uint64_t{256} << 10;

}  // namespace

LoadResult decode_bmp(const BmpSource& source, Image& image) {
    const auto format = read_bmp_format(source);
    if (!format) return LoadResult::bad_bitmap;

    // Rows the file really holds. pixel_offset <= size (checked with the header) and the
    // stride is at least 4, so this is at most size / 4 and every row below it, at
    // pixel_offset + row * stride + stride <= size, lies inside the file.
    const std::uint64_t present = std::min<std::uint64_t>(
        format->height, (source.size - format->pixel_offset) / format->stride);

    // The part of the picture that lands in the image, whose own size we trust only as far
    // as its pixels go.
    const std::uint64_t image_w = image.width > 0 ? static_cast<std::uint64_t>(image.width) : 0;
    const std::uint64_t image_h =
        image_w == 0 || image.height <= 0
            ? 0
            : std::min<std::uint64_t>(static_cast<std::uint64_t>(image.height),
                                      image.pixels.size() / image_w);
    const std::size_t columns = static_cast<std::size_t>(
        std::min<std::uint64_t>(image_w, static_cast<std::uint64_t>(format->width)));
    const std::uint64_t height = format->height;
    const std::uint64_t rows_shown = std::min(height, image_h);

    // Stored rows [first, last) are both in the file and in the image: the loop runs over
    // those only, at most the image's height times, however tall the file says it is.
    // Storage row r shows as picture row r (top-down) or height - 1 - r (bottom-up).
    const std::uint64_t first = format->top_down ? 0 : height - rows_shown;
    const std::uint64_t last = std::min(format->top_down ? rows_shown : height, present);
    if (columns == 0 || first >= last)
        return present == height ? LoadResult::ok : LoadResult::bad_bitmap;

    // Bytes of a row that the converter reads for `columns` pixels: columns <= width, so
    // this is at most the stride. When they are most of the stride, whole rows are read in
    // runs; otherwise each row's first `used` bytes alone, so a wide file shown in a narrow
    // image costs only what is shown. Either way the buffer is at most max(run_bytes, 2 *
    // used), and `used` is bounded by the image's width, not by anything the file says.
    const std::uint64_t used =
        (columns * static_cast<std::uint64_t>(format->bits_per_pixel) + 7) / 8;
    const bool runs = format->stride <= 2 * used;
    const std::uint64_t rows_per_read =
        runs ? std::max<std::uint64_t>(1, run_bytes / format->stride) : 1;
    const std::uint64_t read_size = runs ? format->stride : used;
    std::vector<std::uint8_t> buffer(
        static_cast<std::size_t>(std::min(rows_per_read, last - first) * read_size));

    bool whole = true;
    for (std::uint64_t r = first; r < last && whole;) {
        const std::uint64_t count = std::min(rows_per_read, last - r);
        // Rows r .. r + count lie inside the file's size (see present), so no offset wraps.
        const std::uint64_t offset = format->pixel_offset + r * format->stride;
        const std::uint64_t wanted = runs ? count * format->stride : used;
        const std::size_t got =
            source.read(offset, std::span(buffer.data(), static_cast<std::size_t>(wanted)));
        // Only rows read in full are converted; a short read means the file shrank.
        const std::uint64_t rows_got =
            runs ? std::min<std::uint64_t>(count, got / format->stride) : (got == wanted ? 1 : 0);
        whole = rows_got == count;
        for (std::uint64_t i = 0; i < rows_got; ++i, ++r) {
            const std::uint64_t y = format->top_down ? r : height - 1 - r;
            Pixel* out = image.pixels.data() + y * image_w;
            convert_bmp_row(*format, buffer.data() + i * read_size, out, columns);
        }
    }
    return present == height && whole ? LoadResult::ok : LoadResult::bad_bitmap;
}

LoadResult decode_bmp(std::span<const std::uint8_t> bytes, Image& image) {
    return decode_bmp(memory_source(bytes), image);
}

}  // namespace gfx
