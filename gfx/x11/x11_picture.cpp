/*
 * Keeps the window's picture as an XImage that the program draws into. The image lives either in
 * ordinary memory, sent with XPutImage, or in a System V shared segment that the server reads
 * directly through XShmPutImage. create builds the plain image and a pixel converter from the
 * visual's masks. use_shared_memory may then move the pixels into a segment, and resize keeps
 * whichever kind was in use. In shared mode put records its request serial, and busy stays true
 * until note_completion sees a completion event for that serial or a later one.
 */
#include "gfx/x11/x11_picture.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>

#include <X11/Xutil.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include "gfx/x11/xlib_library.h"

namespace gfx {
namespace {

// Cleared before each attach check and set only by note_attach_error while XSync waits for the
// server's answer.
std::atomic<bool> attach_failed{false};

// Only while the attach is checked (the window's thread is the only one that calls Xlib).
int note_attach_error(Display*, XErrorEvent*) {
    attach_failed = true;
    return 0;
}

// A segment id means something only to a server on this machine: a Unix socket's peer.
bool connected_locally(Display* display) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(ConnectionNumber(display), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return false;
    return address.ss_family == AF_UNIX;
}

std::optional<std::size_t> image_bytes(const XImage* image) {
    // Nonpositive sizes give no byte count. The division check keeps line times rows within
    // size_t, for example 4096 bytes per line times 1024 rows gives 4194304.
    if (image->bytes_per_line <= 0 || image->height <= 0) return std::nullopt;
    const auto line = static_cast<std::size_t>(image->bytes_per_line);
    const auto rows = static_cast<std::size_t>(image->height);
    if (line > std::numeric_limits<std::size_t>::max() / rows) return std::nullopt;
    return line * rows;
}

// A shared segment the size and format of `like`, attached by the server. False (nothing left
// behind) when the server cannot attach it.
bool attach(Display* display, Visual* visual, const XImage& like, XImage*& image,
            XShmSegmentInfo& info) {
    // The header is made without pixels; the segment's memory is attached to it below.
    image = XShmCreateImage(display, visual, static_cast<unsigned int>(like.depth), ZPixmap,
                            nullptr, &info, static_cast<unsigned int>(like.width),
                            static_cast<unsigned int>(like.height));
    if (image == nullptr) return false;
    const auto bytes = image_bytes(image);
    // The segment must match `like` byte for byte, because use_shared_memory copies the plain
    // image's pixels over with a single memcpy.
    if (!bytes || image->bytes_per_line != like.bytes_per_line ||
        image->bits_per_pixel != like.bits_per_pixel || image->byte_order != like.byte_order) {
        XDestroyImage(image);
        image = nullptr;
        return false;
    }
    // IPC_PRIVATE always makes a new segment, readable and writable by this user alone.
    info.shmid = shmget(IPC_PRIVATE, *bytes, IPC_CREAT | 0600);
    if (info.shmid < 0) {
        XDestroyImage(image);
        image = nullptr;
        return false;
    }
    void* memory = shmat(info.shmid, nullptr, 0);
    // shmat reports failure as (void*)-1, not null. The segment is removed at once, since nothing
    // is attached to it yet.
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(info.shmid, IPC_RMID, nullptr);
        XDestroyImage(image);
        image = nullptr;
        return false;
    }
    info.shmaddr = image->data = static_cast<char*>(memory);
    info.readOnly = True;
    attach_failed = false;
    // Swapping the handler just for this check makes a refused attach set attach_failed instead of
    // reaching the process-wide handler. XSync makes the server's reply arrive before the old
    // handler is put back.
    const auto previous = XSetErrorHandler(note_attach_error);
    const bool attached = XShmAttach(display, &info) != 0;
    XSync(display, False);
    XSetErrorHandler(previous);
    // Gone with the last detach from here on, even should the process die.
    shmctl(info.shmid, IPC_RMID, nullptr);
    // The local mapping is dropped, and data cleared before XDestroyImage, so Xlib does not free
    // the segment's memory as its own. info is reset so release later finds nothing.
    if (!attached || attach_failed) {
        shmdt(info.shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
        image = nullptr;
        info = XShmSegmentInfo{};
        return false;
    }
    return true;
}

// Rows widened in the framebuffer's format, converted to the visual's.
void convert_widened(const void* converter, const Pixel* pixels, int count, unsigned char* row) {
    convert_row(*static_cast<const PixelConverter*>(converter), pixels, count, row);
}

}  // namespace

bool X11Picture::create(Display* display, Visual* visual, int depth, int width, int height) {
    visual_ = visual;
    depth_ = depth;
    // Must run first: the converter's layout takes bits_per_pixel and byte_order from this image.
    if (!make_plain_image(display, width, height)) return false;
    PixelLayout layout;
    layout.bits_per_pixel = plain_image_->bits_per_pixel;
    layout.msb_first = plain_image_->byte_order == MSBFirst;
    layout.red_mask = static_cast<std::uint32_t>(visual->red_mask);
    layout.green_mask = static_cast<std::uint32_t>(visual->green_mask);
    layout.blue_mask = static_cast<std::uint32_t>(visual->blue_mask);
    // A layout the converter cannot handle destroys the image, so a failed create leaves nothing
    // behind.
    const auto converter = make_pixel_converter(layout);
    if (!converter) {
        XDestroyImage(plain_image_);
        plain_image_ = nullptr;
        return false;
    }
    converter_ = *converter;
    return true;
}

bool X11Picture::make_plain_image(Display* display, int width, int height) {
    // With bitmap pad 32 and bytes_per_line 0, Xlib computes each line's length, padded to 32
    // bits.
    plain_image_ =
        XCreateImage(display, visual_, static_cast<unsigned int>(depth_), ZPixmap, 0, nullptr,
                     static_cast<unsigned int>(width), static_cast<unsigned int>(height), 32, 0);
    if (plain_image_ == nullptr) return false;
    const auto bytes = image_bytes(plain_image_);
    // Zeroed: black, as the window is.
    if (bytes) plain_image_->data = static_cast<char*>(std::calloc(*bytes, 1));
    if (plain_image_->data == nullptr) {
        XDestroyImage(plain_image_);
        plain_image_ = nullptr;
        return false;
    }
    return true;
}

bool X11Picture::resize(Display* display, int width, int height) {
    // Read before destroy, which empties the segment.
    const bool was_shared = shared();
    destroy(display);
    // After destroy a nonpositive size leaves no image at all.
    if (width <= 0 || height <= 0) return false;
    if (was_shared) {
        // A header of that size and format alone (no pixels), for the segment to match.
        XImage* like = XCreateImage(display, visual_, static_cast<unsigned int>(depth_), ZPixmap, 0,
                                    nullptr, static_cast<unsigned int>(width),
                                    static_cast<unsigned int>(height), 32, 0);
        if (like != nullptr) {
            const bool attached = attach(display, visual_, *like, segment_.image, segment_.info);
            XDestroyImage(like);
            // A new segment is zero-filled: black.
            if (attached) return true;
        }
    }
    // Taken when the picture was plain, or when a new segment could not be had.
    return make_plain_image(display, width, height);
}

void X11Picture::use_shared_memory(Display* display) {
    if (plain_image_ == nullptr || shared()) return;
    // A segment id means nothing to a remote server, and the extension may be absent.
    if (!connected_locally(display) || !XShmQueryExtension(display)) return;
    if (!attach(display, visual_, *plain_image_, segment_.image, segment_.info)) {
        // attach has already cleared the image on failure, so this leaves the segment empty.
        release(display, segment_);
        return;
    }
    const auto bytes = image_bytes(plain_image_);
    // The byte count is known here: the plain image was made with it and the segment matched its
    // layout.
    std::memcpy(segment_.image->data, plain_image_->data, *bytes);
    // Event numbers of extensions are assigned by the server, so the completion type is found from
    // the base.
    completion_event_ = XShmGetEventBase(display) + ShmCompletion;
    XDestroyImage(plain_image_);
    plain_image_ = nullptr;
}

void X11Picture::release(Display* display, Segment& segment) {
    if (segment.image == nullptr) return;
    // Syncing lets the server drop the segment before this process detaches its own mapping.
    XShmDetach(display, &segment.info);
    XSync(display, False);
    shmdt(segment.info.shmaddr);
    segment.image->data = nullptr;
    XDestroyImage(segment.image);
    segment = Segment{};
}

void X11Picture::destroy(Display* display) {
    release(display, segment_);
    if (plain_image_ != nullptr) XDestroyImage(plain_image_);  // frees its pixels too
    plain_image_ = nullptr;
}

bool X11Picture::busy() const {
    if (!shared()) return false;
    // Nonzero from a shared put until its completion arrives, so the server may still be reading
    // the pixels.
    return segment_.last_put != 0;
}

bool X11Picture::note_completion(const XEvent& event) {
    if (!shared() || event.type != completion_event_) return false;
    // The server handles requests in order: every put up to this one is done.
    const unsigned long done = event.xany.serial;
    // Suppose a put was made at serial 120. A completion for serial 118 keeps the picture busy;
    // one for 120 or later clears it.
    if (segment_.last_put != 0 && segment_.last_put <= done) segment_.last_put = 0;
    return true;
}

XImage* X11Picture::current_image() const {
    return shared() ? segment_.image : plain_image_;
}

WindowBuffer X11Picture::buffer() {
    WindowBuffer buffer;
    XImage* image = current_image();
    if (image == nullptr) return buffer;
    buffer.data = reinterpret_cast<unsigned char*>(image->data);
    buffer.bytes_per_line = image->bytes_per_line;
    buffer.bytes_per_pixel = converter_.bytes_per_pixel;
    // Unless the converter is straight, the buffer carries convert_widened with the converter as
    // its context, so written rows are converted into the visual's format.
    if (!converter_.straight) {
        buffer.convert = convert_widened;
        buffer.context = &converter_;
    }
    return buffer;
}

void X11Picture::put(Display* display, Drawable window, GC gc, int x, int y, int width, int height,
                     int window_x, int window_y) {
    if (width <= 0 || height <= 0) return;
    const auto w = static_cast<unsigned int>(width);
    const auto h = static_cast<unsigned int>(height);
    if (!shared()) {
        if (plain_image_ != nullptr)
            XPutImage(display, window, gc, plain_image_, x, y, window_x, window_y, w, h);
        return;
    }
    // Taken before the request, so it is the XShmPutImage's own serial. The final True asks for
    // the completion event.
    const unsigned long serial = NextRequest(display);
    XShmPutImage(display, window, gc, segment_.image, x, y, window_x, window_y, w, h, True);
    segment_.last_put = serial;
}

}  // namespace gfx
