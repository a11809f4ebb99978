/*
 * Builds the X11 window and reads its state back through the loaded Xlib table. intern_atoms
 * fetches the five atoms the other functions need, so it has to run before create_window and
 * frame_extents. create_window makes the window and gives it a title, a class, size hints, input
 * hints and the close protocol. primary_monitor_area reports the rectangle of the chosen monitor.
 * frame_extents reads back the border the window manager says it added.
 */
#include "gfx/x11/x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

#include "gfx/x11/xlib_library.h"

namespace gfx {
namespace {

void set_text_property(Display* display, Window window, Atom property, Atom type,
                       std::string_view text) {
    // Titles longer than 4096 bytes are cut off, and the cap keeps the conversion to int in range.
    const int length = static_cast<int>(std::min<std::size_t>(text.size(), 4096));
    XChangeProperty(display, window, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), length);
}

// A server's value, bounded so that the arithmetic on it cannot overflow.
int bounded(long value) {
    // The limit is 1048576, so adding or subtracting a few of these values stays far inside an
    // int.
    constexpr long limit = 1L << 20;
    return static_cast<int>(std::clamp(value, -limit, limit));
}

}  // namespace

X11Atoms intern_atoms(Display* display) {
    std::array<char*, 5> names{
        const_cast<char*>("WM_PROTOCOLS"),       const_cast<char*>("WM_DELETE_WINDOW"),
        const_cast<char*>("_NET_WM_NAME"),       const_cast<char*>("UTF8_STRING"),
        const_cast<char*>("_NET_FRAME_EXTENTS"),
    };
    std::array<Atom, 5> atoms{};
    // With only_if_exists False, the server creates any atom that is missing, so none comes back
    // as None.
    XInternAtoms(display, names.data(), static_cast<int>(names.size()), False, atoms.data());
    return X11Atoms{atoms[0], atoms[1], atoms[2], atoms[3], atoms[4]};
}

ScreenArea primary_monitor_area(Display* display, int screen) {
    const ScreenArea whole{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
    int event_base = 0;
    int error_base = 0;
    if (!XRRQueryExtension(display, &event_base, &error_base)) return whole;
    int count = 0;
    // True asks only for active monitors. Xrandr allocates the list, and it is freed below on
    // every path that reaches this point.
    XRRMonitorInfo* monitors = XRRGetMonitors(display, RootWindow(display, screen), True, &count);
    if (monitors == nullptr) return whole;
    ScreenArea area = whole;
    int chosen = -1;
    for (int i = 0; i < count && chosen < 0; ++i)
        if (monitors[i].primary) chosen = i;
    // When no monitor is marked primary, the first one is used. A monitor of zero width or height
    // is skipped, and the whole screen is used in its place.
    if (chosen < 0 && count > 0) chosen = 0;
    if (chosen >= 0 && monitors[chosen].width > 0 && monitors[chosen].height > 0) {
        area = ScreenArea{monitors[chosen].x, monitors[chosen].y, monitors[chosen].width,
                          monitors[chosen].height};
    }
    XRRFreeMonitors(monitors);
    return area;
}

Window create_window(Display* display, const WindowRequest& request, const X11Atoms& atoms) {
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0;  // black in every TrueColor visual
    attributes.border_pixel = 0;
    attributes.colormap = DefaultColormap(display, screen);
    attributes.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | FocusChangeMask |
                            KeymapStateMask | StructureNotifyMask | PropertyChangeMask;
    const Window window = XCreateWindow(
        display, root, request.x, request.y, static_cast<unsigned int>(request.width),
        static_cast<unsigned int>(request.height), 0, request.depth, InputOutput, request.visual,
        CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &attributes);

    set_text_property(display, window, XA_WM_NAME, XA_STRING, request.title);
    set_text_property(display, window, atoms.net_wm_name, atoms.utf8_string, request.title);
    // Instance and class: the executable's name, and the same capitalised, as by convention.
    std::string instance_and_class = request.title;
    // WM_CLASS holds two strings, each ending in NUL. For the title "demo" the property is
    // "demo\0Demo\0". Only a lowercase ASCII first letter is capitalised.
    instance_and_class.push_back('\0');
    std::string class_name = request.title;
    if (!class_name.empty() && class_name[0] >= 'a' && class_name[0] <= 'z')
        class_name[0] = static_cast<char>(class_name[0] - 'a' + 'A');
    instance_and_class += class_name;
    instance_and_class.push_back('\0');
    set_text_property(display, window, XA_WM_CLASS, XA_STRING, instance_and_class);

    // No smaller than asked, and no largest size: a window manager may enlarge it (its maximise
    // button, fullscreen, a tiling layout; most refuse to maximise a window of a fixed size), and
    // the picture then takes the largest whole scale that fits.
    XSizeHints size{};
    // PMaxSize is left out on purpose, so the window can grow but not shrink below its requested
    // size.
    size.flags = PPosition | PMinSize;
    size.x = request.x;
    size.y = request.y;
    size.min_width = request.width;
    size.min_height = request.height;
    XSetWMNormalHints(display, window, &size);

    XWMHints hints{};
    // input True asks the window manager to give the window keyboard focus.
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(display, window, &hints);

    Atom protocols[] = {atoms.wm_delete_window};
    // With WM_DELETE_WINDOW listed, the close button sends a ClientMessage instead of ending the
    // connection.
    XSetWMProtocols(display, window, protocols, 1);
    return window;
}

std::optional<FrameExtents> frame_extents(Display* display, Window window, const X11Atoms& atoms) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::optional<FrameExtents> extents;
    // Asks for four 32-bit items from offset 0 without deleting the property: left, right, top and
    // bottom.
    if (XGetWindowProperty(display, window, atoms.net_frame_extents, 0, 4, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data) != Success)
        return extents;
    // Any other type, format or count is ignored, and nullopt is returned.
    if (data != nullptr && type == XA_CARDINAL && format == 32 && count == 4) {
        const auto* values = reinterpret_cast<const long*>(data);  // Xlib hands out longs
        FrameExtents e{bounded(values[0]), bounded(values[1]), bounded(values[2]),
                       bounded(values[3])};
        // A frame of all zeros is treated as not yet reported.
        if (e.left != 0 || e.right != 0 || e.top != 0 || e.bottom != 0) extents = e;
    }
    // The data is freed whether or not it had the expected shape.
    if (data != nullptr) XFree(data);
    return extents;
}

}  // namespace gfx
