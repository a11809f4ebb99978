#pragma once

// The graphics facility's public face: one screen shown in a window, off-screen images,
// a bitmap loader, blits, the screen lock, and the keyboard. Every operation is safe to call
// when no screen could be opened; it then does what is documented for that case.
//
// Pixels are 0xAARRGGBB (gfx/image.h). Keys are named in two places: the scancodes that
// is_key_down takes in gfx/keys/set1_scancodes.h (gfx::set1::up, ...), and the codes that
// read_key returns in gfx/keys/key_codes.h (one character, or 255 and an extended code from
// gfx::extended). Both headers come with this one.

#include <memory>
#include <string>

#include "gfx/blit.h"
#include "gfx/bmp/bmp_decode.h"
#include "gfx/image.h"
#include "gfx/keys/key_codes.h"
#include "gfx/keys/set1_scancodes.h"

namespace gfx {

// Opens the screen: a window showing a width x height framebuffer of `depth` bits, every pixel
// black. Accepts sides of 1 to max_image_side, depth 32 only, pages 0 or 1 (one page), flags 0
// (windowed) and refresh 0 or more (the display's own rate is used). Any screen already open is
// closed first. Returns true when a window now shows the screen; false when the mode is not one
// of those or no window could be opened, and then keys come from the terminal the process runs
// in and nothing is drawn. The window system is the session's (Wayland, else X11 on Linux); the
// environment variable UNICORN_GFX_BACKEND may name one instead: wayland, x11 or console on
// Linux, win32 or console on Windows, web in a page, and everywhere memory, a screen kept in
// memory with keys put in through gfx/memory/memory_screen.h.
bool set_screen_mode(int width, int height, int depth, int pages, int flags, int refresh);

// The environment variable that names the backend set_screen_mode uses.
inline constexpr const char* backend_variable = "UNICORN_GFX_BACKEND";

// Closes the screen: the window goes, the terminal gets its modes back, keys are forgotten; as
// before the first set_screen_mode. The process's end does the same by itself.
void close_screen();

// A new image of width x height (each 1 to max_image_side) filled with new_image_fill
// (0xFFFF00FF, magenta). Returns nullptr when no screen exists or a size is outside that range.
std::unique_ptr<Image> create_image(int width, int height);

// Loads a Windows BMP file (1, 4, 8, 16, 24 or 32 bits per pixel, uncompressed or with bit
// fields) into an existing image, which keeps its size: the picture lands at the top-left
// corner, what does not fit is cut off, pixels it does not reach keep their values. A relative
// name is found from the working directory. Returns ok; no_screen without a screen (the image
// is untouched); cannot_open when the name is null or the file cannot be read (untouched; also
// when there is no memory to read it); bad_bitmap for a null image or a file that is not a
// complete bitmap of an accepted kind (rows decoded before a fault in the pixel data stay).
LoadResult load_bitmap(const char* file_name, Image* image);

// The screen as a drawing target.
struct ScreenTarget {};
inline constexpr ScreenTarget screen{};

// Draws `image` with its top-left corner at (x, y), any int position, clipped to the screen,
// under the screen lock, and marks the rows it touched for presentation. PutMode::opaque copies
// every pixel; PutMode::transparent skips pixels whose colour is magenta (0xFF00FF, the top
// byte ignored). Returns nothing; does nothing without screen or with a null image.
void put_image(ScreenTarget target, int x, int y, const Image* image, PutMode mode);

// While the screen is locked nothing reaches the window. Locks nest by count; only the outermost
// unlock releases. unlock_screen marks rows first_row..last_row for presentation: a negative
// first row means row 0, a negative last row means the last row; rows past the screen are
// clamped to it. An unlock without a matching lock releases nothing but still marks its rows.
void lock_screen();
void unlock_screen(int first_row, int last_row);

// -1 while the key with this PC set-1 scancode (gfx::set1) is held, 0 otherwise; always 0
// outside 0-127. With a window, a key counts while the window has the keyboard focus. Without
// one only the arrows are known, from the terminal: it reports no releases, so each counts as
// held for a moment after its last press or repeat.
int is_key_down(int scancode);

// The oldest queued key code (gfx/keys/key_codes.h), removed from the queue; "" when none is
// queued. Never waits.
std::string read_key();

// A plain sleep of `milliseconds` (nothing for 0 or less), not cut short by key presses or
// signals.
void sleep_ms(int milliseconds);

}  // namespace gfx
