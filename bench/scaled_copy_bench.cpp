// A whole frame copied into a window's buffer at the desktop's scale, as a window backend does
// every frame: at 1x (a row copy), 2x and 3x (whole blocks), 1.5x (nearest neighbour), into a
// buffer of the framebuffer's format and, at 2x, into a 16-bit X visual's (each row widened,
// then converted). Beside each, a memcpy of as many bytes as the copy writes: the floor.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_pictures.h"
#include "gfx/blit.h"
#include "gfx/window/scaled_rows.h"
#include "gfx/x11/pixel_format.h"

namespace {

using namespace bench;

struct Window {
    int width;
    int height;
    int bytes_per_pixel;
    std::vector<unsigned char> bytes;
    Window(int w, int h, int pixel_bytes)
        : width(w),
          height(h),
          bytes_per_pixel(pixel_bytes),
          bytes(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) *
                static_cast<std::size_t>(pixel_bytes)) {}
    gfx::WindowBuffer target() {
        gfx::WindowBuffer t;
        t.data = bytes.data();
        t.bytes_per_line = static_cast<std::ptrdiff_t>(width) * bytes_per_pixel;
        t.bytes_per_pixel = bytes_per_pixel;
        return t;
    }
};

void convert_16(const void* converter, const gfx::Pixel* pixels, int count, unsigned char* row) {
    gfx::convert_row(*static_cast<const gfx::PixelConverter*>(converter), pixels, count, row);
}

// Argument: the window's width (its height in proportion); argument 2: bytes a pixel.
void scaled_copy(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = width * screen_h / screen_w;
    const int pixel_bytes = static_cast<int>(state.range(1));
    const gfx::Image frame = make_background();
    gfx::Image screen = *gfx::make_image(screen_w, screen_h);
    gfx::blit(screen, 0, 0, frame, gfx::PutMode::opaque);
    Window window(width, height, pixel_bytes);
    gfx::ScaledRows scaled =
        gfx::scaled_rows(width, height, screen_w, screen_h, gfx::PictureSize{width, height});
    gfx::WindowBuffer target = window.target();
    gfx::PixelLayout layout;
    layout.bits_per_pixel = 16;
    layout.red_mask = 0xF800;
    layout.green_mask = 0x07E0;
    layout.blue_mask = 0x001F;
    const gfx::PixelConverter converter = *gfx::make_pixel_converter(layout);
    if (pixel_bytes == 2) {
        target.convert = convert_16;
        target.context = &converter;
    }
    for (auto _ : state) {
        gfx::copy_scaled_rows(scaled, screen, gfx::RowSpan{0, screen_h - 1}, target);
        benchmark::DoNotOptimize(window.bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(window.bytes.size()));
}
BENCHMARK(scaled_copy)
    ->Name("scaled_copy/32bit")
    ->ArgNames({"width", "bytes"})
    ->Args({240, 4})
    ->Args({360, 4})
    ->Args({480, 4})
    ->Args({720, 4})
    ->Args({480, 2});

void memcpy_floor(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0));
    std::vector<unsigned char> from(bytes, 0x5A), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(memcpy_floor)
    ->Name("scaled_copy/memcpy_floor")
    ->ArgNames({"bytes"})
    ->Arg(240 * 160 * 4)
    ->Arg(480 * 320 * 4)
    ->Arg(720 * 480 * 4);

}  // namespace
