#pragma once

// Recognises a grabbed window as one frame of the animation: which background offset, which
// sprite frame and where the sprite is, by composing candidates from the shipped art with the
// scene's rules and comparing every pixel. The art is read by the tests' own BMP reader and
// composed here, sharing no code with the program's decoder or blits, so that a picture the
// program decodes or draws wrongly matches no frame.

#include <filesystem>
#include <optional>
#include <string>

#include "assets/art/grid.h"
#include "tests/support/x11_session.h"

namespace e2e {

// Colours 0xRRGGBB, rows from the top.
struct Art {
    art::Canvas background;  // 427 x 160
    art::Canvas sprite[2];   // 112 x 79 each
};

// The three shipped bitmaps, decoded; nullopt if one cannot be read, is not the kind of file
// the art is (24 bits a pixel, uncompressed, rows bottom-up) or is not of its size.
std::optional<Art> load_art(const std::filesystem::path& directory);

struct ShownFrame {
    int scroll_x = 0;
    int sprite_frame = 0;  // 1 or 2
    int sprite_x = 0;
    int sprite_y = 0;
};

// The frame the grab shows exactly, with the sprite at a place the steering rules can reach;
// nullopt when no frame matches every pixel (a torn or wrong frame). A screen of fewer bits a
// channel shows colours rounded: `tolerance` is how far each channel may then be off.
std::optional<ShownFrame> identify_frame(const Art& art, const x11_test::WindowPixels& grab,
                                         int tolerance = 0);

// The frame a grab of the picture drawn at the grab's size by nearest neighbour shows exactly
// (tests/support/nearest_neighbour.h, which shares nothing with the program): its framebuffer
// pixels read from the device pixels showing them, that frame composed and scaled, and every
// device pixel compared. nullopt when none matches; `why` then says where (when given).
std::optional<ShownFrame> identify_scaled_frame(const Art& art, const x11_test::WindowPixels& grab,
                                                std::string* why = nullptr);

// Whether every drawn (not mask-coloured) pixel of sprite frame `sprite_frame` (1 or 2) shows
// in the grab with the sprite's top-left at (x, y), the parts off the grab aside. Looks at the
// sprite alone, whatever the background: quick enough to run on every grab while waiting for
// the sprite to move.
bool sprite_shown_at(const Art& art, const x11_test::WindowPixels& grab, int sprite_frame, int x,
                     int y);

// The frame a window shows on a compositor's black output, wherever the window is: its picture's
// top row starts a run of at least a picture's width of lit pixels. A title bar above it passes
// that test too, so each such run is tried until one holds a whole frame. nullopt when none
// does.
std::optional<ShownFrame> find_frame_on_black(const Art& art, const x11_test::WindowPixels& output);

// The w x h part of a grab whose top-left is (left, top); empty if it does not fit.
x11_test::WindowPixels crop(const x11_test::WindowPixels& grab, int left, int top, int w, int h);

// Writes a grab as a PPM file in the temporary directory and returns its path, so a failing
// test can name the picture it saw.
std::string write_ppm(const x11_test::WindowPixels& grab, const std::string& stem);

}  // namespace e2e
