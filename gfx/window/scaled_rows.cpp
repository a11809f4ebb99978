#include "gfx/window/scaled_rows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace gfx {
namespace {

// The framebuffer pixel, of `image` along one axis, whose extent holds the centre of device
// pixel `device` of `scaled`: (device + 1/2) * image / scaled, rounded down, in 64 bits.
int source_of(int device, int scaled, int image) {
    const std::int64_t numerator = (2 * std::int64_t{device} + 1) * image;
    return static_cast<int>(numerator / (2 * std::int64_t{scaled}));
}

// Each source pixel `n` times; a fixed `n` lets the compiler unroll and vectorise the loop.
template <int n>
void widen_blocks(const Pixel* source, int count, Pixel* out) {
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < n; ++k)
            out[i * n + k] = source[i];
}

void widen_blocks_of(const Pixel* source, int count, int n, Pixel* out) {
    for (int i = 0; i < count; ++i)
        std::fill_n(out + static_cast<std::ptrdiff_t>(i) * n, n, source[i]);
}

// One framebuffer row as the window shows it: its visible columns, each widened.
void widen(const ScaledRows& scaled, const Pixel* row, Pixel* out) {
    const int width = scaled.box.visible_width;
    const int first = scaled.box.visible_x;
    const int n = scaled.block;
    if (n == 1) {
        std::memcpy(out, row + first, static_cast<std::size_t>(width) * sizeof(Pixel));
        return;
    }
    // Whole blocks, as whenever the window is not smaller than the picture.
    if (n > 1 && first % n == 0 && width % n == 0) {
        const Pixel* from = row + first / n;
        const int count = width / n;
        switch (n) {
            case 2:
                widen_blocks<2>(from, count, out);
                break;
            case 3:
                widen_blocks<3>(from, count, out);
                break;
            case 4:
                widen_blocks<4>(from, count, out);
                break;
            default:
                widen_blocks_of(from, count, n, out);
                break;
        }
        return;
    }
    const int* columns = scaled.columns.data();
    for (int i = 0; i < width; ++i)
        out[i] = row[columns[i]];
}

}  // namespace

ScaledRows scaled_rows(int window_width, int window_height, int image_width, int image_height,
                       PictureSize size) {
    ScaledRows scaled;
    scaled.image_width = std::max(0, image_width);
    scaled.image_height = std::max(0, image_height);
    scaled.size = PictureSize{std::max(0, size.width), std::max(0, size.height)};
    scaled.box = letterbox(window_width, window_height, scaled.size.width, scaled.size.height);
    if (scaled.image_width > 0 && scaled.image_height > 0 &&
        scaled.size.width % scaled.image_width == 0 &&
        scaled.size.width / scaled.image_width * scaled.image_height == scaled.size.height)
        scaled.block = scaled.size.width / scaled.image_width;

    scaled.columns.resize(static_cast<std::size_t>(scaled.box.visible_width));
    for (int i = 0; i < scaled.box.visible_width; ++i)
        scaled.columns[static_cast<std::size_t>(i)] =
            source_of(scaled.box.visible_x + i, scaled.size.width, scaled.image_width);

    // Rows in order: each framebuffer row starts at the first scaled row that shows it. Rows no
    // scaled row shows (only when the picture is drawn smaller than it is) start where the next
    // one does, so they cover nothing.
    scaled.row_starts.assign(static_cast<std::size_t>(scaled.image_height) + 1, scaled.size.height);
    int next = 0;
    for (int r = 0; r < scaled.size.height && next < scaled.image_height; ++r) {
        const int shown = source_of(r, scaled.size.height, scaled.image_height);
        while (next <= shown && next < scaled.image_height)
            scaled.row_starts[static_cast<std::size_t>(next++)] = r;
    }
    scaled.widened.resize(static_cast<std::size_t>(scaled.box.visible_width));
    return scaled;
}

RowSpan window_rows(const ScaledRows& scaled, RowSpan rows) {
    const int first = std::max(rows.first_row, 0);
    const int last = std::min(rows.last_row, scaled.image_height - 1);
    if (first > last || scaled.box.visible_width <= 0) return RowSpan{};
    const int top =
        std::max(scaled.row_starts[static_cast<std::size_t>(first)], scaled.box.visible_y);
    const int end = std::min(scaled.row_starts[static_cast<std::size_t>(last) + 1],
                             scaled.box.visible_y + scaled.box.visible_height);
    if (top >= end) return RowSpan{};
    return RowSpan{top + scaled.box.offset_y, end - 1 + scaled.box.offset_y};
}

RowSpan copy_scaled_rows(ScaledRows& scaled, const Image& framebuffer, RowSpan rows,
                         const WindowBuffer& target) {
    const RowSpan shown = window_rows(scaled, rows);
    if (shown.empty() || target.data == nullptr) return shown;
    const Letterbox& box = scaled.box;
    const auto row_bytes = static_cast<std::size_t>(box.visible_width) *
                           static_cast<std::size_t>(target.bytes_per_pixel);
    const std::ptrdiff_t left =
        static_cast<std::ptrdiff_t>(box.offset_x + box.visible_x) * target.bytes_per_pixel;
    const int visible_end = box.visible_y + box.visible_height;
    const int first = std::max(rows.first_row, 0);
    const int last = std::min(rows.last_row, scaled.image_height - 1);
    for (int y = first; y <= last; ++y) {
        const int top = std::max(scaled.row_starts[static_cast<std::size_t>(y)], box.visible_y);
        const int end = std::min(scaled.row_starts[static_cast<std::size_t>(y) + 1], visible_end);
        if (top >= end) continue;
        unsigned char* widened_row =
            target.data + static_cast<std::ptrdiff_t>(top + box.offset_y) * target.bytes_per_line +
            left;
        const Pixel* source =
            framebuffer.pixels.data() +
            static_cast<std::size_t>(y) * static_cast<std::size_t>(framebuffer.width);
        if (target.convert == nullptr) {
            // The buffer's memory came from the allocator or a mapping: its pixels are ours to
            // write as Pixels.
            widen(scaled, source, reinterpret_cast<Pixel*>(widened_row));
        } else {
            widen(scaled, source, scaled.widened.data());
            target.convert(target.context, scaled.widened.data(), box.visible_width, widened_row);
        }
        for (int r = top + 1; r < end; ++r)
            std::memcpy(widened_row + static_cast<std::ptrdiff_t>(r - top) * target.bytes_per_line,
                        widened_row, row_bytes);
    }
    return shown;
}

}  // namespace gfx
