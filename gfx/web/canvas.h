#pragma once

// The page's canvas, the screen's one view: made ready once, then handed whole rows of the
// framebuffer as they are presented.

#include <cstdint>

namespace gfx {

// Sizes the page's canvas (Module.canvas) to width x height and makes it show that many
// pixels in whole device pixels, never smoothed. False when the page has no canvas.
bool open_canvas(int width, int height);

// Copies `row_count` rows of RGBA bytes (4 a pixel, `width` pixels a row) onto the canvas from
// `first_row` on.
void show_canvas_rows(const std::uint8_t* rgba, int width, int first_row, int row_count);

// Stops following the display's pixel ratio; the canvas keeps what it shows.
void close_canvas();

}  // namespace gfx
