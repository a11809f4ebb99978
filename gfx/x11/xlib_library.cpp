/*
 * Holds the three function tables that the macros of xlib_library.h call through, and fills them
 * from the shared libraries. load opens all three libraries and looks up each name into its table
 * field. It keeps the tables only when every library reports complete; otherwise it empties all
 * three tables and closes the libraries. load_xlib_libraries runs load once, so later calls return
 * the first result without opening anything again.
 */
#include "gfx/x11/xlib_library.h"

#include "gfx/os/shared_library.h"

namespace gfx {

// Every field stays null until load fills it, so a call through the macros is only valid after
// load_xlib_libraries has returned true.
XlibLibrary xlib;
XextLibrary xext;
XrandrLibrary xrandr;

namespace {

// The names are spelt out: the macros of xlib_library.h stand for the table's fields.
void find_xlib_functions(SharedLibrary& library, XlibLibrary& f) {
    // The string is the exported symbol name, and the field receives its address. A missing symbol
    // leaves its library marked not complete, and load checks for that.
    find_function(library, "XOpenDisplay", f.open_display);
    find_function(library, "XCloseDisplay", f.close_display);
    find_function(library, "XSetErrorHandler", f.set_error_handler);
    find_function(library, "XSetIOErrorHandler", f.set_io_error_handler);
    find_function(library, "XSetIOErrorExitHandler", f.set_io_error_exit_handler);
    find_function(library, "XFlush", f.flush);
    find_function(library, "XSync", f.sync);
    find_function(library, "XEventsQueued", f.events_queued);
    find_function(library, "XNextEvent", f.next_event);
    find_function(library, "XFree", f.free);
    find_function(library, "XInternAtoms", f.intern_atoms);
    find_function(library, "XChangeProperty", f.change_property);
    find_function(library, "XGetWindowProperty", f.get_window_property);
    find_function(library, "XCreateWindow", f.create_window);
    find_function(library, "XDestroyWindow", f.destroy_window);
    find_function(library, "XMapRaised", f.map_raised);
    find_function(library, "XMoveWindow", f.move_window);
    find_function(library, "XSetInputFocus", f.set_input_focus);
    find_function(library, "XSetWMHints", f.set_wm_hints);
    find_function(library, "XSetWMNormalHints", f.set_wm_normal_hints);
    find_function(library, "XSetWMProtocols", f.set_wm_protocols);
    find_function(library, "XCreateGC", f.create_gc);
    find_function(library, "XFreeGC", f.free_gc);
    find_function(library, "XCreateImage", f.create_image);
    find_function(library, "XPutImage", f.put_image);
    find_function(library, "XCreateFontCursor", f.create_font_cursor);
    find_function(library, "XDefineCursor", f.define_cursor);
    find_function(library, "XFreeCursor", f.free_cursor);
    find_function(library, "XLookupString", f.lookup_string);
    find_function(library, "XLookupKeysym", f.lookup_keysym);
    find_function(library, "XKeysymToKeycode", f.keysym_to_keycode);
    find_function(library, "XRefreshKeyboardMapping", f.refresh_keyboard_mapping);
    find_function(library, "XkbSetDetectableAutoRepeat", f.xkb_set_detectable_auto_repeat);
    find_function(library, "XkbKeysymToModifiers", f.xkb_keysym_to_modifiers);
    find_function(library, "XResourceManagerString", f.resource_manager_string);
}

void find_xext_functions(SharedLibrary& library, XextLibrary& f) {
    find_function(library, "XShmQueryExtension", f.shm_query_extension);
    find_function(library, "XShmGetEventBase", f.shm_get_event_base);
    find_function(library, "XShmCreateImage", f.shm_create_image);
    find_function(library, "XShmAttach", f.shm_attach);
    find_function(library, "XShmDetach", f.shm_detach);
    find_function(library, "XShmPutImage", f.shm_put_image);
}

void find_xrandr_functions(SharedLibrary& library, XrandrLibrary& f) {
    find_function(library, "XRRQueryExtension", f.query_extension);
    find_function(library, "XRRGetMonitors", f.get_monitors);
    find_function(library, "XRRFreeMonitors", f.free_monitors);
}

bool load() {
    SharedLibrary x11 = open_shared_library("libX11.so.6");
    SharedLibrary ext = open_shared_library("libXext.so.6");
    SharedLibrary randr = open_shared_library("libXrandr.so.2");
    find_xlib_functions(x11, xlib);
    find_xext_functions(ext, xext);
    find_xrandr_functions(randr, xrandr);
    // All three libraries are required: even when Xlib loads fully, a missing extension function
    // makes the whole load fail.
    if (x11.complete && ext.complete && randr.complete) return true;
    // The extensions before Xlib, which they use.
    xlib = XlibLibrary{};
    xext = XextLibrary{};
    xrandr = XrandrLibrary{};
    close_shared_library(randr);
    close_shared_library(ext);
    close_shared_library(x11);
    return false;
}

}  // namespace

bool load_xlib_libraries() {
    // A function-local static is initialised once, safely across threads. A failure is remembered
    // as well, so the load is never retried in the same process.
    static const bool loaded = load();
    return loaded;
}

}  // namespace gfx
