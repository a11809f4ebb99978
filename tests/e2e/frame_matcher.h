#pragma once

// Recognises a grabbed window as one frame of the animation: which background offset, which
// sprite frame and where the sprite is, by composing candidates from the shipped art with the
// scene's rules and comparing every pixel.

#include <filesystem>
#include <optional>
#include <string>

#include "gfx/image.h"
#include "tests/support/x11_session.h"

namespace e2e {

struct Art {
    gfx::Image background;
    gfx::Image sprite[2];
};

// The three shipped bitmaps, decoded; nullopt if one does not load.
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
