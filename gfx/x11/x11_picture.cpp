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

namespace gfx {
namespace {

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
    if (image->bytes_per_line <= 0 || image->height <= 0) return std::nullopt;
    const auto line = static_cast<std::size_t>(image->bytes_per_line);
    const auto rows = static_cast<std::size_t>(image->height);
    if (line > std::numeric_limits<std::size_t>::max() / rows) return std::nullopt;
    return line * rows;
}

}  // namespace

bool X11Picture::create(Display* display, Visual* visual, int depth, int width, int height) {
    visual_ = visual;
    plain_image_ =
        XCreateImage(display, visual, static_cast<unsigned int>(depth), ZPixmap, 0, nullptr,
                     static_cast<unsigned int>(width), static_cast<unsigned int>(height), 32, 0);
    if (plain_image_ == nullptr) return false;
    const auto bytes = image_bytes(plain_image_);
    PixelLayout layout;
    layout.bits_per_pixel = plain_image_->bits_per_pixel;
    layout.msb_first = plain_image_->byte_order == MSBFirst;
    layout.red_mask = static_cast<std::uint32_t>(visual->red_mask);
    layout.green_mask = static_cast<std::uint32_t>(visual->green_mask);
    layout.blue_mask = static_cast<std::uint32_t>(visual->blue_mask);
    const auto converter = make_pixel_converter(layout);
    // Zeroed: black, as the window is.
    if (bytes && converter) plain_image_->data = static_cast<char*>(std::calloc(*bytes, 1));
    if (plain_image_->data == nullptr) {
        XDestroyImage(plain_image_);
        plain_image_ = nullptr;
        return false;
    }
    converter_ = *converter;
    return true;
}

void X11Picture::use_shared_memory(Display* display) {
    if (plain_image_ == nullptr || shm_image_ != nullptr) return;
    if (!connected_locally(display) || !XShmQueryExtension(display)) return;
    XImage* image =
        XShmCreateImage(display, visual_, static_cast<unsigned int>(plain_image_->depth), ZPixmap,
                        nullptr, &segment_, static_cast<unsigned int>(plain_image_->width),
                        static_cast<unsigned int>(plain_image_->height));
    if (image == nullptr) return;
    const auto bytes = image_bytes(image);
    if (!bytes || image->bytes_per_line != plain_image_->bytes_per_line ||
        image->bits_per_pixel != plain_image_->bits_per_pixel ||
        image->byte_order != plain_image_->byte_order) {
        XDestroyImage(image);
        return;
    }
    segment_.shmid = shmget(IPC_PRIVATE, *bytes, IPC_CREAT | 0600);
    if (segment_.shmid < 0) {
        XDestroyImage(image);
        return;
    }
    void* memory = shmat(segment_.shmid, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(segment_.shmid, IPC_RMID, nullptr);
        XDestroyImage(image);
        return;
    }
    segment_.shmaddr = image->data = static_cast<char*>(memory);
    segment_.readOnly = True;
    attach_failed = false;
    const auto previous = XSetErrorHandler(note_attach_error);
    const bool attached = XShmAttach(display, &segment_) != 0;
    XSync(display, False);
    XSetErrorHandler(previous);
    // Gone with the last detach from here on, even should the process die.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (!attached || attach_failed) {
        shmdt(segment_.shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
        segment_ = XShmSegmentInfo{};
        return;
    }
    std::memcpy(image->data, plain_image_->data, *bytes);
    shm_image_ = image;
    completion_event_ = XShmGetEventBase(display) + ShmCompletion;
    XDestroyImage(plain_image_);
    plain_image_ = nullptr;
}

void X11Picture::destroy(Display* display) {
    if (shm_image_ != nullptr) {
        XShmDetach(display, &segment_);
        XSync(display, False);
        shmdt(segment_.shmaddr);
        shm_image_->data = nullptr;
        XDestroyImage(shm_image_);
        shm_image_ = nullptr;
        segment_ = XShmSegmentInfo{};
    }
    if (plain_image_ != nullptr) XDestroyImage(plain_image_);  // frees its pixels too
    plain_image_ = nullptr;
    busy_ = false;
}

bool X11Picture::note_completion(const XEvent& event) {
    if (shm_image_ == nullptr || event.type != completion_event_) return false;
    busy_ = false;
    return true;
}

void X11Picture::write(int x, int y, const Pixel* source, int count) {
    XImage* target = image();
    if (target == nullptr || busy_) return;
    auto* row = reinterpret_cast<unsigned char*>(target->data) +
                static_cast<std::ptrdiff_t>(y) * target->bytes_per_line +
                static_cast<std::ptrdiff_t>(x) * converter_.bytes_per_pixel;
    convert_row(converter_, source, count, row);
}

void X11Picture::put(Display* display, Drawable window, GC gc, int x, int y, int width, int height,
                     int window_x, int window_y) {
    if (width <= 0 || height <= 0 || busy_) return;
    const auto w = static_cast<unsigned int>(width);
    const auto h = static_cast<unsigned int>(height);
    if (shm_image_ != nullptr) {
        XShmPutImage(display, window, gc, shm_image_, x, y, window_x, window_y, w, h, True);
        busy_ = true;
    } else if (plain_image_ != nullptr) {
        XPutImage(display, window, gc, plain_image_, x, y, window_x, window_y, w, h);
    }
}

}  // namespace gfx
