#pragma once

// How large the picture is drawn in a window. At the size the window asked for, at the
// desktop's scale: 240 x 160 in the desktop's own units, which at 150 % are 360 x 240 device
// pixels. In a window made larger (maximised, fullscreen, tiled, resized by hand), at the
// largest whole scale that fits, so that every pixel is an exact block. Pure arithmetic, so
// it is tested on its own.

namespace gfx {

struct PictureSize {
    int width = 0;
    int height = 0;
    bool operator==(const PictureSize&) const = default;
};

// A desktop may ask for any scale; beyond this one (a 1920 x 1280 window for 240 x 160) it is
// taken as this one, which keeps every size far inside the window system's limits.
inline constexpr int max_picture_scale = 8;

// The picture's size at a scale of numerator / denominator (a DPI over 96, a fractional scale
// over 120): each side rounded to the nearest device pixel. A scale below 1 gives the picture's
// own size, since fewer device pixels would drop some of its pixels; one that is not positive
// counts as 1; one above max_picture_scale as that.
PictureSize size_at_scale(int width, int height, long numerator, long denominator);

// The size the picture is drawn at in a window of window_width x window_height, for a picture
// of width x height whose size at the desktop's scale is `desktop`: the largest whole multiple
// of the picture that fits, or `desktop` if it fits and is larger than that; the picture's own
// size when the window is smaller than it (the window then shows its middle).
PictureSize fitted_size(int window_width, int window_height, int width, int height,
                        PictureSize desktop);

}  // namespace gfx
