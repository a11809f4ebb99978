#pragma once

// The picture the window shows, in the visual's own pixel format, kept whole so that an Expose
// is repainted from it without the program. Presented with XPutImage at first (nothing to set
// up: the quickest first frame), then from shared memory (XShmPutImage: the server reads the
// pixels in place instead of through the socket) when the server is local and offers MIT-SHM.
//
// The server may read a segment until a put is reported complete, and a segment is not written
// before then. Two segments take frames in turn, and only a put made while the other segment
// still waits for its report asks for one (a report covers every put before it): one report,
// and so one wake of the window's thread, every other frame instead of every frame.

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <array>
#include <cstddef>

#include "gfx/blit.h"
#include "gfx/x11/pixel_format.h"

namespace gfx {

class X11Picture {
  public:
    X11Picture() = default;
    X11Picture(const X11Picture&) = delete;
    X11Picture& operator=(const X11Picture&) = delete;

    // A black picture for XPutImage. False when the visual's format is not one it can write.
    bool create(Display* display, Visual* visual, int depth, int width, int height);
    // Moves the picture into shared memory if the server can use it; stays as it is otherwise.
    // Checks the server's attach with a round trip.
    void use_shared_memory(Display* display);
    void destroy(Display* display);

    bool shared() const { return segments_[0].image != nullptr; }
    // Whether no part of the picture can take a new frame until the server reports a put done.
    bool busy() const;
    // Notes a completion the server reports; true when `event` is one.
    bool note_completion(const XEvent& event);

    // Starts a new frame whose changed rows are `rows`: returns the rows to write (those, and
    // any the part now written missed while the other took frames). Not while busy.
    RowSpan begin_frame(RowSpan rows);
    // Converts `count` framebuffer pixels into row `y` of the frame begun.
    void write(int y, const Pixel* source, int count);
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
    void release(Display* display, Segment& segment);

    Visual* visual_ = nullptr;
    XImage* plain_image_ = nullptr;
    std::array<Segment, 2> segments_{};
    std::array<RowSpan, 2> missed_{};  // each segment's rows changed since it was last written
    std::size_t current_ = 0;          // the segment holding the last frame
    unsigned long report_asked_ = 0;   // serial of a put whose report is awaited; 0: none
    int completion_event_ = -1;
    PixelConverter converter_;
};

}  // namespace gfx
