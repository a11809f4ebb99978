#pragma once

// The X11 window itself: where it goes (centred on the primary monitor), what it tells the
// window manager (title, class, smallest size, close protocol), and its frame once reported.

#include <X11/Xlib.h>

#include <optional>
#include <string>

namespace gfx {

struct X11Atoms {
    Atom wm_protocols = 0;
    Atom wm_delete_window = 0;
    Atom net_wm_name = 0;
    Atom utf8_string = 0;
    Atom net_frame_extents = 0;
};

// In one round trip.
X11Atoms intern_atoms(Display* display);

struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The primary RandR monitor (the first if none is primary), or the whole screen without RandR
// monitors.
ScreenArea primary_monitor_area(Display* display, int screen);

struct WindowRequest {
    Visual* visual = nullptr;
    int depth = 0;
    int x = 0;  // of the client area on the root window
    int y = 0;
    int width = 0;
    int height = 0;
    std::string title;
};

// A window of the size asked for and no smaller, black until something is drawn, selecting the
// events the backend handles; not yet mapped.
Window create_window(Display* display, const WindowRequest& request, const X11Atoms& atoms);

struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// The frame the window manager reports around the window, or nullopt while it reports none.
std::optional<FrameExtents> frame_extents(Display* display, Window window, const X11Atoms& atoms);

}  // namespace gfx
