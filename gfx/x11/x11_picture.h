#pragma once

// The picture the window shows, the window's size in device pixels and in the visual's own
// pixel format, the framebuffer drawn into it at its scale (gfx/window/scaled_rows.h) and black
// around it; kept whole so that an Expose is repainted from it without the program. Presented with
// XPutImage at first (nothing to set up: the quickest first frame), then from shared memory
// (XShmPutImage: the server reads the pixels in place instead of through the socket) when the
// server is local and offers MIT-SHM.
//
// The server may read the segment until a put is reported complete, and it is not written
// before then: every put asks for its report. One segment suffices: the server is done with a
// frame well within the program's 18 ms, and a frame completed sooner keeps its rows marked
// until then, so nobody waits; a second segment would only double the memory.

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <array>
#include <cstddef>

#include "gfx/blit.h"
#include "gfx/window/scaled_rows.h"
#include "gfx/x11/pixel_format.h"

namespace gfx {

class X11Picture {
  public:
    X11Picture() = default;
    X11Picture(const X11Picture&) = delete;
    X11Picture& operator=(const X11Picture&) = delete;

    // A black picture for XPutImage. False when the visual's format is not one it can write.
    bool create(Display* display, Visual* visual, int depth, int width, int height);
    // A black picture of a new size in place of this one: in a shared segment again if this one
    // was (the old segment goes first, so there is never more than one). False, with no
    // picture left, when memory for it cannot be had.
    bool resize(Display* display, int width, int height);
    // Moves the picture into shared memory if the server can use it; stays as it is otherwise.
    // Checks the server's attach with a round trip.
    void use_shared_memory(Display* display);
    void destroy(Display* display);

    bool shared() const { return segment_.image != nullptr; }
    // Whether no part of the picture can take a new frame until the server reports a put done.
    bool busy() const;
    // Notes a completion the server reports; true when `event` is one.
    bool note_completion(const XEvent& event);

    // Where the framebuffer's rows are copied, in the picture's format: widened rows as they
    // are on the usual 24 and 32-bit screens, converted otherwise. Not written while busy; no
    // data without a picture.
    WindowBuffer buffer();
    // Shows the part (x, y, width, height) of the last frame at (window_x, window_y).
    void put(Display* display, Drawable window, GC gc, int x, int y, int width, int height,
             int window_x, int window_y);

  private:
    struct Segment {
        XImage* image = nullptr;
        XShmSegmentInfo info{};
        unsigned long last_put = 0;  // request serial of its last put; 0: none waiting
    };

    XImage* current_image() const;
    bool make_plain_image(Display* display, int width, int height);
    void release(Display* display, Segment& segment);

    Visual* visual_ = nullptr;
    int depth_ = 0;
    XImage* plain_image_ = nullptr;
    Segment segment_;
    int completion_event_ = -1;
    PixelConverter converter_;
};

}  // namespace gfx
