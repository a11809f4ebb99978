#include "assets/art/icon_art.h"

#include <cstddef>
#include <cstdint>

#include "assets/art/unicorn_art.h"

namespace art {
namespace {

// The square of the sprite that holds the head, horn, ear and the top of the mane.
constexpr int head_left = 68;
constexpr int head_top = 0;
constexpr int head_side = 38;

// Samples per output pixel along each axis: enough to smooth edges when shrinking to 16.
constexpr int samples = 8;

}  // namespace

RgbaPicture draw_icon(int size) {
    RgbaPicture icon;
    if (size <= 0) return icon;
    icon.width = size;
    icon.height = size;
    icon.pixels.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0);
    const Canvas sprite = draw_unicorn(1);

    // Each output pixel averages samples x samples points of the head square, taken at the
    // centres of an even grid; mask-coloured points are transparent and add no colour. Integer
    // sums keep the output the same on every machine.
    const int grid = size * samples;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int opaque = 0;
            int r = 0, g = 0, b = 0;
            for (int j = 0; j < samples; ++j) {
                const int sy = head_top + head_side * (2 * (y * samples + j) + 1) / (2 * grid);
                for (int i = 0; i < samples; ++i) {
                    const int sx = head_left + head_side * (2 * (x * samples + i) + 1) / (2 * grid);
                    const Colour c = get(sprite, sx, sy, mask_colour);
                    if (c == mask_colour) continue;
                    ++opaque;
                    r += red(c);
                    g += green(c);
                    b += blue(c);
                }
            }
            if (opaque == 0) continue;
            const int total = samples * samples;
            const int alpha = (opaque * 255 + total / 2) / total;
            const Colour colour = rgb((r + opaque / 2) / opaque, (g + opaque / 2) / opaque,
                                      (b + opaque / 2) / opaque);
            icon.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                        static_cast<std::size_t>(x)] =
                static_cast<std::uint32_t>(alpha) << 24 | colour;
        }
    }
    return icon;
}

}  // namespace art
