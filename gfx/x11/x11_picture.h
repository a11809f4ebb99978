#pragma once

// The picture the window shows, in the visual's own pixel format, kept whole so that an Expose
// is repainted from it without the program. Presented with XPutImage at first (nothing to set
// up: the quickest first frame), then from a shared memory segment (XShmPutImage: the server
// reads the pixels in place instead of through the socket) when the server is local and offers
// MIT-SHM. The server may read a segment until it reports the put complete; until then the
// picture is busy and is not written.

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include "gfx/x11/pixel_format.h"

namespace gfx {

class X11Picture {
  public:
    X11Picture() = default;
    X11Picture(const X11Picture&) = delete;
    X11Picture& operator=(const X11Picture&) = delete;

    // A black picture for XPutImage. False when the visual's format is not one it can write.
    bool create(Display* display, Visual* visual, int depth, int width, int height);
    // Moves the picture into a shared memory segment if the server can use one; stays as it is
    // otherwise. Checks the server's attach with a round trip.
    void use_shared_memory(Display* display);
    void destroy(Display* display);

    bool shared() const { return shm_image_ != nullptr; }
    bool busy() const { return busy_; }
    // Whether `event` reports a shared put complete; the picture may be written again then.
    bool note_completion(const XEvent& event);

    // Converts `count` framebuffer pixels into row `y` from column `x`. Not while busy.
    void write(int x, int y, const Pixel* source, int count);
    // Shows the part (x, y, width, height) of the picture at (window_x, window_y).
    void put(Display* display, Drawable window, GC gc, int x, int y, int width, int height,
             int window_x, int window_y);

  private:
    XImage* image() const { return shm_image_ != nullptr ? shm_image_ : plain_image_; }

    Visual* visual_ = nullptr;
    XImage* plain_image_ = nullptr;
    XImage* shm_image_ = nullptr;
    XShmSegmentInfo segment_{};
    int completion_event_ = -1;
    bool busy_ = false;
    PixelConverter converter_;
};

}  // namespace gfx
