/*
 * Recognises which animation frame a grab shows by composing candidate frames from the decoded art
 * and comparing them pixel by pixel. load_art decodes the three bitmaps at their fixed sizes.
 * identify_frame first finds the background offset from the top 40 rows, then tries each sprite
 * frame at grid positions, composing every pixel with mask-coloured sprite pixels showing the
 * wrapping background. identify_scaled_frame reduces a larger grab to picture size and identifies
 * that, and find_frame_on_black crops candidate pictures out of a whole output. write_ppm numbers
 * its files with a counter shared by all calls.
 */
#include "tests/e2e/frame_matcher.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "tests/assets/bmp24_reader.h"
#include "tests/support/nearest_neighbour.h"

namespace e2e {
namespace {

// period is the background's width, the distance after which the scrolling background repeats;
// width and height are the picture size a grab must have.
constexpr int width = 240, height = 160, period = 427;
// Together with the process id, this keeps each PPM path written in a run distinct.
int next_ppm_number = 0;

// Accepts only a file of exactly w x h; a file that is unreadable, undecodable or of another size
// gives nullopt.
std::optional<art::Canvas> load(const std::filesystem::path& path, int w, int h) {
    const auto bytes = art_test::read_file(path.string());
    if (!bytes) return std::nullopt;
    auto picture = art_test::decode(*bytes);
    if (!picture || picture->width != w || picture->height != h) return std::nullopt;
    return picture;
}

std::uint32_t background_rgb(const Art& art, int scroll_x, int x, int y) {
    // The double modulo keeps the column in [0, period) when x - scroll_x is negative: x = 0 and
    // scroll_x = 5 give (-5 % 427 + 427) % 427 = 422.
    return art::get(art.background, ((x - scroll_x) % period + period) % period, y);
}

std::uint32_t composed_rgb(const Art& art, const ShownFrame& f, int x, int y) {
    const int sx = x - f.sprite_x, sy = y - f.sprite_y;
    // sprite_frame 1 or 2 selects sprite[0] or sprite[1]; callers must keep to that range.
    const art::Canvas& sprite = art.sprite[f.sprite_frame - 1];
    if (sx >= 0 && sy >= 0 && sx < sprite.width && sy < sprite.height) {
        const std::uint32_t p = art::get(sprite, sx, sy);
        if (p != art::mask_colour) return p;
    }
    return background_rgb(art, f.scroll_x, x, y);
}

// Whether every channel of `a` is within `tolerance` of the same channel of `b`.
bool close_to(std::uint32_t a, std::uint32_t b, int tolerance) {
    // With zero tolerance the whole values are compared, including any bits above the low 24.
    if (tolerance == 0) return a == b;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int difference =
            static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        // With tolerance 4, channels 0x80 and 0x85 differ by -5 and fail.
        if (difference > tolerance || difference < -tolerance) return false;
    }
    return true;
}

// Returns at the first pixel out of tolerance; the grab must be at least width x height.
bool matches(const Art& art, const ShownFrame& f, const x11_test::WindowPixels& grab,
             int tolerance) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!close_to(grab.at(x, y), composed_rgb(art, f, x, y), tolerance)) return false;
        }
    }
    return true;
}

}  // namespace

std::optional<Art> load_art(const std::filesystem::path& directory) {
    auto background = load(directory / "background.bmp", period, height);
    auto sprite1 = load(directory / "unicorn1.bmp", 112, 79);
    auto sprite2 = load(directory / "unicorn2.bmp", 112, 79);
    if (!background || !sprite1 || !sprite2) return std::nullopt;
    return Art{std::move(*background), {std::move(*sprite1), std::move(*sprite2)}};
}

std::optional<ShownFrame> identify_frame(const Art& art, const x11_test::WindowPixels& grab,
                                         int tolerance) {
    if (grab.width != width || grab.height != height) return std::nullopt;
    // The sprite never reaches above row 40, so the rows above it tell the offset.
    for (int scroll_x = 0; scroll_x < period; ++scroll_x) {
        bool background_fits = true;
        for (int y = 0; y < 40 && background_fits; ++y) {
            for (int x = 0; x < width && background_fits; ++x) {
                background_fits =
                    close_to(grab.at(x, y), background_rgb(art, scroll_x, x, y), tolerance);
            }
        }
        // Only offsets whose top rows fit go on to the far costlier full-frame search.
        if (!background_fits) continue;
        for (int frame = 1; frame <= 2; ++frame) {
            // The sprite is tried every 5 pixels, 13 rows by 27 columns, so at most 702 candidates
            // for each fitting offset; the first match in the order frame, y, x wins.
            for (int sprite_y = 40; sprite_y <= 100; sprite_y += 5) {
                for (int sprite_x = 0; sprite_x <= 130; sprite_x += 5) {
                    const ShownFrame candidate{scroll_x, frame, sprite_x, sprite_y};
                    if (matches(art, candidate, grab, tolerance)) return candidate;
                }
            }
        }
    }
    return std::nullopt;
}

std::optional<ShownFrame> identify_scaled_frame(const Art& art, const x11_test::WindowPixels& grab,
                                                std::string* why) {
    if (grab.width < width || grab.height < height) {
        if (why) *why = "the grab is smaller than the picture";
        return std::nullopt;
    }
    const std::vector<int> columns = test_support::nearest_sources(grab.width, width);
    const std::vector<int> rows = test_support::nearest_sources(grab.height, height);
    // Each framebuffer pixel from the last device pixel showing it.
    x11_test::WindowPixels sampled;
    sampled.width = width;
    sampled.height = height;
    sampled.rgb.assign(static_cast<std::size_t>(width) * height, 0);
    // A later device pixel overwrites an earlier one on the same framebuffer pixel, so the last
    // wins; a framebuffer pixel no device pixel maps to stays 0.
    for (int y = 0; y < grab.height; ++y)
        for (int x = 0; x < grab.width; ++x)
            sampled.rgb[static_cast<std::size_t>(rows[static_cast<std::size_t>(y)]) * width +
                        static_cast<std::size_t>(columns[static_cast<std::size_t>(x)])] =
                grab.at(x, y);
    // Zero tolerance here; the pass below then checks every device pixel, so one overwritten
    // during sampling still has to match.
    const auto frame = identify_frame(art, sampled);
    if (!frame) {
        if (why) *why = "no frame of the animation in the grab's pixels";
        return std::nullopt;
    }
    for (int y = 0; y < grab.height; ++y)
        for (int x = 0; x < grab.width; ++x) {
            const std::uint32_t want =
                composed_rgb(art, *frame, columns[static_cast<std::size_t>(x)],
                             rows[static_cast<std::size_t>(y)]);
            if (grab.at(x, y) != want) {
                if (why) {
                    std::ostringstream out;
                    // std::hex stays set, so the expected colour is printed in hex as well.
                    out << "device pixel (" << x << ", " << y << ") is " << std::hex
                        << grab.at(x, y) << ", its nearest pixel of the frame " << want;
                    *why = out.str();
                }
                return std::nullopt;
            }
        }
    return frame;
}

bool sprite_shown_at(const Art& art, const x11_test::WindowPixels& grab, int sprite_frame, int x,
                     int y) {
    // Any other frame number is refused rather than indexing past the two sprites.
    if (sprite_frame < 1 || sprite_frame > 2) return false;
    const art::Canvas& sprite = art.sprite[sprite_frame - 1];
    for (int sy = 0; sy < sprite.height; ++sy) {
        const int gy = y + sy;
        // Rows and columns off the grab are skipped, so a sprite partly off still matches on its
        // visible part, and one wholly off gives true.
        if (gy < 0 || gy >= grab.height) continue;
        for (int sx = 0; sx < sprite.width; ++sx) {
            const int gx = x + sx;
            if (gx < 0 || gx >= grab.width) continue;
            const std::uint32_t p = art::get(sprite, sx, sy);
            if (p != art::mask_colour && grab.at(gx, gy) != p) return false;
        }
    }
    return true;
}

x11_test::WindowPixels crop(const x11_test::WindowPixels& grab, int left, int top, int w, int h) {
    x11_test::WindowPixels part;
    // A region reaching outside the grab returns the default-constructed value with no pixels
    // added.
    if (left < 0 || top < 0 || w < 0 || h < 0 || left + w > grab.width || top + h > grab.height)
        return part;
    part.width = w;
    part.height = h;
    // Pixels are pushed row by row, left to right, the same order as rgb.
    for (int y = top; y < top + h; ++y) {
        for (int x = left; x < left + w; ++x)
            part.rgb.push_back(grab.at(x, y));
    }
    return part;
}

std::string write_ppm(const x11_test::WindowPixels& grab, const std::string& stem) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        (stem + "-" + std::to_string(getpid()) + "-" + std::to_string(next_ppm_number++) + ".ppm");
    std::ofstream out(path, std::ios::binary);
    // A binary PPM header: magic, size, maximum value 255, then three bytes a pixel.
    out << "P6\n" << grab.width << " " << grab.height << "\n255\n";
    for (const std::uint32_t rgb : grab.rgb) {
        // The char casts keep the low 8 bits of each shifted value: red, green, blue.
        const char bytes[3] = {static_cast<char>(rgb >> 16), static_cast<char>(rgb >> 8),
                               static_cast<char>(rgb)};
        out.write(bytes, 3);
    }
    return path.string();
}

std::optional<ShownFrame> find_frame_on_black(const Art& art,
                                              const x11_test::WindowPixels& output) {
    constexpr int picture_width = 240, picture_height = 160;
    // y + 160 <= height keeps each crop inside the output vertically.
    for (int y = 0; y + picture_height <= output.height; ++y) {
        // Each run of a picture's width of lit pixels may start the picture's top row; the
        // compositor's pointer drawn beside it is a run of its own.
        int run = 0;
        for (int x = 0; x < output.width; ++x) {
            // run counts the non-black pixels ending at x; any black pixel resets it to 0.
            run = output.at(x, y) == 0 ? 0 : run + 1;
            // A run reaches exactly 240 once, at its 240th pixel, so a run starting at column 10
            // is tried once, at x = 249, cropped from column 10.
            if (run != picture_width) continue;
            const auto frame = identify_frame(
                art, crop(output, x - picture_width + 1, y, picture_width, picture_height));
            if (frame) return frame;
        }
    }
    return std::nullopt;
}

}  // namespace e2e
