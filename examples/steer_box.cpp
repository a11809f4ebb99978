// A box steered by the arrow keys over a dark field; Escape ends the program. Everything here
// is the facility's public face: a screen, two images, blits under the lock, and the keyboard.

#include <memory>
#include <string>

#include "gfx/facility.h"

namespace {

constexpr int width = 240;
constexpr int height = 160;
constexpr int box_side = 16;
constexpr int step = 2;

std::unique_ptr<gfx::Image> filled(int w, int h, gfx::Pixel colour) {
    auto image = gfx::create_image(w, h);
    if (image) {
        for (gfx::Pixel& p : image->pixels)
            p = colour;
    }
    return image;
}

int clamp(int v, int low, int high) {
    return v < low ? low : v > high ? high : v;
}

}  // namespace

int main() {
    // Without a display this returns false and keys come from the terminal; nothing is drawn
    // but the loop still runs, so Escape typed there still ends it.
    gfx::set_screen_mode(width, height, 32, 0, 0, 0);

    const auto field = filled(width, height, 0xFF203040);
    const auto box = filled(box_side, box_side, 0xFFF0C040);

    int x = (width - box_side) / 2;
    int y = (height - box_side) / 2;
    for (;;) {
        if (gfx::is_key_down(gfx::set1::left)) x -= step;
        if (gfx::is_key_down(gfx::set1::right)) x += step;
        if (gfx::is_key_down(gfx::set1::up)) y -= step;
        if (gfx::is_key_down(gfx::set1::down)) y += step;
        x = clamp(x, 0, width - box_side);
        y = clamp(y, 0, height - box_side);

        // Both blits reach the window together, at the unlock.
        gfx::lock_screen();
        gfx::put_image(gfx::screen, 0, 0, field.get(), gfx::PutMode::opaque);
        gfx::put_image(gfx::screen, x, y, box.get(), gfx::PutMode::opaque);
        gfx::unlock_screen(-1, -1);

        gfx::sleep_ms(16);
        for (std::string key = gfx::read_key(); !key.empty(); key = gfx::read_key()) {
            if (key == "\x1b") return 0;
        }
    }
}
