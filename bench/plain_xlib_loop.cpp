// The yardstick for the X11 window: the same animation written the ordinary way on plain Xlib,
// as a programmer who avoids libraries writes it: one thread, the whole frame sent with
// XPutImage every frame, the arrows held from key events. scripts/compare_start.sh and
// scripts/compare_cpu.sh run it beside the program. Run it from a folder holding the three
// bitmaps, on a 24 or 32-bit screen; Escape ends it.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <time.h>

#include <cerrno>

#include "gfx/blit.h"
#include "gfx/bmp/bmp_file.h"
#include "gfx/image.h"
#include "scene/scene.h"

namespace {

constexpr int screen_width = 240;
constexpr int screen_height = 160;
constexpr int sprite_width = 112;
constexpr int sprite_height = 79;
constexpr long frame_pause_ns = 18'000'000;

struct Arrows {
    HeldKeys held;
    bool escape = false;
};

void handle_events(Display* display, Arrows& keys) {
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != KeyPress && event.type != KeyRelease) continue;
        const bool down = event.type == KeyPress;
        switch (XLookupKeysym(&event.xkey, 0)) {
            case XK_Escape:
                keys.escape = keys.escape || down;
                break;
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
            default:
                break;
        }
    }
}

void pause_between_frames() {
    timespec pause{0, frame_pause_ns};
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &pause, &pause) == EINTR) {
    }
}

}  // namespace

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(
        display, RootWindow(display, screen), (DisplayWidth(display, screen) - screen_width) / 2,
        (DisplayHeight(display, screen) - screen_height) / 2, screen_width, screen_height, 0, 0, 0);
    XStoreName(display, window, "plain_xlib_loop");
    XSelectInput(display, window, KeyPressMask | KeyReleaseMask);
    Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &delete_window, 1);
    XMapWindow(display, window);
    XFlush(display);

    // Decoded into images of the pictures' sizes, as the program does.
    gfx::Image background = *gfx::make_image(background_period, screen_height);
    gfx::Image frame_1 = *gfx::make_image(sprite_width, sprite_height);
    gfx::Image frame_2 = *gfx::make_image(sprite_width, sprite_height);
    gfx::load_bmp_file("background.bmp", &background);
    gfx::load_bmp_file("unicorn1.bmp", &frame_1);
    gfx::load_bmp_file("unicorn2.bmp", &frame_2);
    gfx::Image frame = *gfx::make_image(screen_width, screen_height);
    XImage* image = XCreateImage(display, DefaultVisual(display, screen),
                                 static_cast<unsigned int>(DefaultDepth(display, screen)), ZPixmap,
                                 0, reinterpret_cast<char*>(frame.pixels.data()), screen_width,
                                 screen_height, 32, 0);
    if (image == nullptr) return 1;

    Scene scene;
    Arrows keys;
    while (!keys.escape) {
        handle_events(display, keys);
        step_scene(scene, keys.held);
        gfx::blit(frame, scene.scroll_x, 0, background, gfx::PutMode::opaque);
        gfx::blit(frame, scene.scroll_x - background_period, 0, background, gfx::PutMode::opaque);
        gfx::blit(frame, scene.sprite_x, scene.sprite_y,
                  sprite_frame_index(scene) == 1 ? frame_1 : frame_2, gfx::PutMode::transparent);
        XPutImage(display, window, DefaultGC(display, screen), image, 0, 0, 0, 0, screen_width,
                  screen_height);
        XFlush(display);
        pause_between_frames();
    }
    image->data = nullptr;  // the frame's own
    XDestroyImage(image);
    XCloseDisplay(display);
    return 0;
}
