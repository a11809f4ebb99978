// The yardstick for the program's X11 window: the same animation written the ordinary way on
// plain Xlib, as one thread that draws into its own framebuffer and sends all of it with
// XPutImage every frame. No input method, no shared memory, nothing clever. The scripts in
// scripts/ run it beside the program. Run it from a folder holding the three bitmaps; Escape
// ends it.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <time.h>

#include <cerrno>
#include <string>

#include "gfx/blit.h"
#include "gfx/bmp/bmp_file.h"
#include "gfx/image.h"
#include "scene/scene.h"

namespace {

constexpr int screen_width = 240;
constexpr int screen_height = 160;
constexpr long frame_pause_ns = 18'000'000;

// The window's title is the executable's name without folder or extension, so that the probes
// find this window the way they find the program's.
std::string title_from(const char* argv0) {
    std::string name = argv0 != nullptr ? argv0 : "plain_xlib_loop";
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

// A bitmap from the working directory; left magenta where it does not load, as the program's
// images are.
gfx::Image load(const char* name, int width, int height) {
    auto image = gfx::make_image(width, height);
    gfx::load_bmp_file(name, image.get());
    return std::move(*image);
}

void pause_between_frames() {
    timespec pause{0, frame_pause_ns};
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &pause, &pause) == EINTR) {
    }
}

struct Keys {
    HeldKeys held;
    bool escape = false;
};

// Drains the queued events: arrows press and release, Escape ends the loop.
void read_events(Display* display, Keys& keys) {
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != KeyPress && event.type != KeyRelease) continue;
        const bool down = event.type == KeyPress;
        switch (XLookupKeysym(&event.xkey, 0)) {
            case XK_Up:
                keys.held.up = down;
                break;
            case XK_Down:
                keys.held.down = down;
                break;
            case XK_Left:
                keys.held.left = down;
                break;
            case XK_Right:
                keys.held.right = down;
                break;
            case XK_Escape:
                keys.escape = keys.escape || down;
                break;
            default:
                break;
        }
    }
}

Window open_window(Display* display, const std::string& title) {
    const int screen = DefaultScreen(display);
    const int x = (DisplayWidth(display, screen) - screen_width) / 2;
    const int y = (DisplayHeight(display, screen) - screen_height) / 2;
    const Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen), x, y, screen_width, screen_height,
                            0, BlackPixel(display, screen), BlackPixel(display, screen));
    XStoreName(display, window, title.c_str());
    // A fixed size: a window manager offers no sizing border.
    XSizeHints* hints = XAllocSizeHints();
    if (hints != nullptr) {
        hints->flags = PPosition | PMinSize | PMaxSize;
        hints->x = x;
        hints->y = y;
        hints->min_width = hints->max_width = screen_width;
        hints->min_height = hints->max_height = screen_height;
        XSetWMNormalHints(display, window, hints);
        XFree(hints);
    }
    XSelectInput(display, window, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    XMapWindow(display, window);
    // Frames sent before the window is mapped are lost: wait until it is.
    XEvent event;
    do {
        XWindowEvent(display, window, StructureNotifyMask, &event);
    } while (event.type != MapNotify);
    return window;
}

int run(Display* display, const std::string& title) {
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    // The framebuffer's 0xAARRGGBB pixels go out as they are: that needs a 24-bit true-colour
    // screen with red in bits 16-23, which is what X servers offer today.
    if (DefaultDepth(display, screen) != 24 || visual->red_mask != 0xFF0000 ||
        visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF)
        return 1;

    const Window window = open_window(display, title);
    const GC gc = DefaultGC(display, screen);
    gfx::Image background = load("background.bmp", background_period, screen_height);
    const gfx::Image frames[2] = {load("unicorn1.bmp", 112, 79), load("unicorn2.bmp", 112, 79)};
    gfx::Image framebuffer = *gfx::make_image(screen_width, screen_height, 0xFF000000);

    XImage* image = XCreateImage(display, visual, 24, ZPixmap, 0,
                                 reinterpret_cast<char*>(framebuffer.pixels.data()), screen_width,
                                 screen_height, 32, screen_width * 4);
    if (image == nullptr) return 1;

    Scene scene;
    Keys keys;
    while (!keys.escape) {
        step_scene(scene, keys.held);
        gfx::blit(framebuffer, scene.scroll_x, 0, background, gfx::PutMode::opaque);
        gfx::blit(framebuffer, scene.scroll_x - background_period, 0, background,
                  gfx::PutMode::opaque);
        gfx::blit(framebuffer, scene.sprite_x, scene.sprite_y,
                  frames[sprite_frame_index(scene) - 1], gfx::PutMode::transparent);
        XPutImage(display, window, gc, image, 0, 0, 0, 0, screen_width, screen_height);
        XFlush(display);
        pause_between_frames();
        read_events(display, keys);
    }
    image->data = nullptr;  // the framebuffer's own memory, not Xlib's to free
    XDestroyImage(image);
    XDestroyWindow(display, window);
    return 0;
}

}  // namespace

int main(int, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    const int status = run(display, title_from(argv[0]));
    XCloseDisplay(display);
    return status;
}
