/* The leanest yardstick for the program's X11 window: the same animation as plain_xlib_loop.cpp,
 * written in plain C against Xlib alone, with none of our libraries: one thread, its own BMP
 * reader and scene rules, a static framebuffer sent whole with XPutImage every frame. The
 * scripts in scripts/ run it beside the program. Run it from a folder holding the three
 * bitmaps; Escape ends it. */

#define _POSIX_C_SOURCE 200809L

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <errno.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

enum {
    screen_width = 240,
    screen_height = 160,
    background_width = 427, /* also the scroll's period */
    sprite_width = 112,
    sprite_height = 79,
};

static const long frame_pause_ns = 18000000;
static const uint32_t magenta = 0xFFFF00FFu;

/* ---- the scene: the same rules as scene/scene.cpp ---- */

enum {
    sprite_step = 5,
    sprite_min_x = 0,
    sprite_max_x = 130,
    sprite_min_y = 40,
    sprite_max_y = 100,
    scroll_step = 3,
    animation_period = 10, /* 5 frames of sprite frame 1, then 5 of frame 2 */
};

struct scene {
    int32_t sprite_x;
    int32_t sprite_y;
    int32_t scroll_x;
    int32_t frame_count;
};

struct held_keys {
    bool up;
    bool down;
    bool left;
    bool right;
};

static void step_scene(struct scene* scene, struct held_keys held) {
    /* At its limit the counter steps back by whole animation periods, so that it never
     * overflows and the 1-then-2 rhythm goes on. */
    if (scene->frame_count == INT32_MAX)
        scene->frame_count =
            scene->frame_count - INT32_MAX / animation_period * animation_period + 1;
    else
        ++scene->frame_count;
    if (held.up && scene->sprite_y > sprite_min_y) scene->sprite_y -= sprite_step;
    if (held.down && scene->sprite_y < sprite_max_y) scene->sprite_y += sprite_step;
    if (held.left && scene->sprite_x > sprite_min_x) scene->sprite_x -= sprite_step;
    if (held.right && scene->sprite_x < sprite_max_x) scene->sprite_x += sprite_step;
    scene->scroll_x -= scroll_step;
    if (scene->scroll_x < 0) scene->scroll_x += background_width;
}

static int sprite_frame_index(const struct scene* scene) {
    return scene->frame_count % animation_period < animation_period / 2 ? 1 : 2;
}

/* ---- the pictures: 24-bit uncompressed BMPs of a known size, as assets/ holds ---- */

static uint32_t background[background_width * screen_height];
static uint32_t sprites[2][sprite_width * sprite_height];
static uint32_t framebuffer[screen_width * screen_height];

static uint32_t u16_at(const unsigned char* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8;
}

static uint32_t u32_at(const unsigned char* p) {
    return u16_at(p) | u16_at(p + 2) << 16;
}

static void fill(uint32_t* pixels, size_t count, uint32_t colour) {
    for (size_t i = 0; i < count; ++i)
        pixels[i] = colour;
}

/* Reads the rows once the headers have passed; false on any short read. Every size here is
 * bounded by the caller's width and height, so nothing below can overflow. */
static bool read_rows(FILE* file, uint32_t* pixels, int width, int height, bool bottom_up) {
    unsigned char row[background_width * 3 + 3];
    const size_t stride = ((size_t)width * 3 + 3) / 4 * 4;
    if (stride > sizeof row) return false;
    for (int r = 0; r < height; ++r) {
        if (fread(row, 1, stride, file) != stride) return false;
        uint32_t* out = pixels + (size_t)(bottom_up ? height - 1 - r : r) * (size_t)width;
        for (int x = 0; x < width; ++x) {
            const unsigned char* bgr = row + (size_t)x * 3;
            out[x] =
                0xFF000000u | (uint32_t)bgr[2] << 16 | (uint32_t)bgr[1] << 8 | (uint32_t)bgr[0];
        }
    }
    return true;
}

/* Loads `name` into `pixels` if it is exactly `width` x `height`, 24 bits a pixel and not
 * compressed; otherwise leaves them magenta, as the program leaves an image it cannot load. */
static void load_bmp(const char* name, uint32_t* pixels, int width, int height) {
    fill(pixels, (size_t)width * (size_t)height, magenta);
    FILE* file = fopen(name, "rb");
    if (file == NULL) return;
    /* The file header (14 bytes) and the 40 bytes every info header since Windows 3 starts
     * with; a later, longer one only adds fields after these. */
    unsigned char header[54];
    bool ok = fread(header, 1, sizeof header, file) == sizeof header && header[0] == 'B' &&
              header[1] == 'M';
    if (ok) {
        const uint32_t pixel_offset = u32_at(header + 10);
        const uint32_t info_size = u32_at(header + 14);
        const uint32_t file_width = u32_at(header + 18);
        /* Negative means top-down; compared as bits so that no negation can overflow. */
        const uint32_t file_height = u32_at(header + 22);
        const bool bottom_up = file_height == (uint32_t)height;
        /* In 64 bits: 14 + a hostile info size would wrap in 32. */
        ok = info_size >= 40 && pixel_offset >= 14 + (uint64_t)info_size &&
             file_width == (uint32_t)width && (bottom_up || file_height == 0u - (uint32_t)height) &&
             u16_at(header + 26) == 1 && u16_at(header + 28) == 24 && u32_at(header + 30) == 0 &&
             fseek(file, (long)pixel_offset, SEEK_SET) == 0 &&
             read_rows(file, pixels, width, height, bottom_up);
    }
    fclose(file);
    if (!ok) fill(pixels, (size_t)width * (size_t)height, magenta);
}

/* ---- drawing ---- */

/* The background's two copies, at scroll_x - period and at scroll_x, cover every column:
 * left of scroll_x the first's tail, from scroll_x on the second's head. */
static void draw_background(int32_t scroll_x) {
    const int from_tail = scroll_x < screen_width ? scroll_x : screen_width;
    for (int y = 0; y < screen_height; ++y) {
        uint32_t* row = framebuffer + y * screen_width;
        const uint32_t* source = background + y * background_width;
        if (from_tail > 0)
            memcpy(row, source + background_width - scroll_x, (size_t)from_tail * sizeof *row);
        memcpy(row + from_tail, source, (size_t)(screen_width - from_tail) * sizeof *row);
    }
}

/* The sprite clipped once to the screen (it may stick out right and below), magenta under the
 * mask left out. */
static void draw_sprite(const uint32_t* sprite, int32_t left, int32_t top) {
    const int x0 = left < 0 ? -left : 0;
    const int y0 = top < 0 ? -top : 0;
    const int x1 = left + sprite_width > screen_width ? screen_width - left : sprite_width;
    const int y1 = top + sprite_height > screen_height ? screen_height - top : sprite_height;
    for (int y = y0; y < y1; ++y) {
        const uint32_t* in = sprite + y * sprite_width;
        uint32_t* out = framebuffer + (top + y) * screen_width + left;
        for (int x = x0; x < x1; ++x) {
            if ((in[x] & 0x00FFFFFFu) != 0xFF00FFu) out[x] = in[x];
        }
    }
}

/* ---- the window ---- */

/* The executable's name without folder or extension, so that the probes find this window the
 * way they find the program's. */
static void title_from(const char* argv0, char* title, size_t size) {
    const char* name = argv0 != NULL ? argv0 : "plain_xlib_loop_c";
    const char* slash = strrchr(name, '/');
    if (slash != NULL) name = slash + 1;
    snprintf(title, size, "%s", name);
    char* dot = strrchr(title, '.');
    if (dot != NULL && dot != title) *dot = '\0';
}

static Window open_window(Display* display, const char* title) {
    const int screen = DefaultScreen(display);
    const int x = (DisplayWidth(display, screen) - screen_width) / 2;
    const int y = (DisplayHeight(display, screen) - screen_height) / 2;
    const Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen), x, y, screen_width, screen_height,
                            0, BlackPixel(display, screen), BlackPixel(display, screen));
    XStoreName(display, window, title);
    /* A fixed size: a window manager offers no sizing border. */
    XSizeHints* hints = XAllocSizeHints();
    if (hints != NULL) {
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
    /* Frames sent before the window is mapped are lost: wait until it is. */
    XEvent event;
    do {
        XWindowEvent(display, window, StructureNotifyMask, &event);
    } while (event.type != MapNotify);
    return window;
}

/* Drains the queued events: arrows press and release; true once Escape went down. */
static bool read_events(Display* display, struct held_keys* held) {
    bool escape = false;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != KeyPress && event.type != KeyRelease) continue;
        const bool down = event.type == KeyPress;
        switch (XLookupKeysym(&event.xkey, 0)) {
            case XK_Up:
                held->up = down;
                break;
            case XK_Down:
                held->down = down;
                break;
            case XK_Left:
                held->left = down;
                break;
            case XK_Right:
                held->right = down;
                break;
            case XK_Escape:
                escape = escape || down;
                break;
            default:
                break;
        }
    }
    return escape;
}

static void pause_between_frames(void) {
    struct timespec pause = {0, frame_pause_ns};
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &pause, &pause) == EINTR) {
    }
}

static int run(Display* display, const char* title) {
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    /* The framebuffer's 0xAARRGGBB pixels go out as they are: that needs a 24-bit true-colour
     * screen with red in bits 16-23, which is what X servers offer today. */
    if (DefaultDepth(display, screen) != 24 || visual->red_mask != 0xFF0000 ||
        visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF)
        return 1;

    const Window window = open_window(display, title);
    const GC gc = DefaultGC(display, screen);
    load_bmp("background.bmp", background, background_width, screen_height);
    load_bmp("unicorn1.bmp", sprites[0], sprite_width, sprite_height);
    load_bmp("unicorn2.bmp", sprites[1], sprite_width, sprite_height);

    XImage* image = XCreateImage(display, visual, 24, ZPixmap, 0, (char*)framebuffer, screen_width,
                                 screen_height, 32, screen_width * 4);
    if (image == NULL) return 1;

    struct scene scene = {.sprite_x = 100, .sprite_y = 50, .scroll_x = 0, .frame_count = 0};
    struct held_keys held = {false, false, false, false};
    bool escape = false;
    while (!escape) {
        step_scene(&scene, held);
        draw_background(scene.scroll_x);
        draw_sprite(sprites[sprite_frame_index(&scene) - 1], scene.sprite_x, scene.sprite_y);
        XPutImage(display, window, gc, image, 0, 0, 0, 0, screen_width, screen_height);
        XFlush(display);
        pause_between_frames();
        escape = read_events(display, &held);
    }
    image->data = NULL; /* the static framebuffer, not Xlib's to free */
    XDestroyImage(image);
    XDestroyWindow(display, window);
    return 0;
}

int main(int argc, char** argv) {
    char title[256];
    title_from(argc > 0 ? argv[0] : NULL, title, sizeof title);
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) return 1;
    const int status = run(display, title);
    XCloseDisplay(display);
    return status;
}
