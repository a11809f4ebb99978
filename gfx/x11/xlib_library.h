#pragma once

// Loaded, not linked: the program starts where Xlib is missing; a Wayland session never maps it.
//
// Xlib and the two extensions the X11 window uses (MIT-SHM from libXext, RandR from
// libXrandr), loaded when the X11 window is first tried rather than linked; without them the
// program runs on Wayland, or in the terminal. The backend's files call Xlib by its own names;
// the macros below send each call through the table filled here. Include this after any other
// X11 header.

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>

namespace gfx {

struct XlibLibrary {
    decltype(&::XOpenDisplay) open_display = nullptr;
    decltype(&::XCloseDisplay) close_display = nullptr;
    decltype(&::XSetErrorHandler) set_error_handler = nullptr;
    decltype(&::XSetIOErrorHandler) set_io_error_handler = nullptr;
    decltype(&::XSetIOErrorExitHandler) set_io_error_exit_handler = nullptr;
    decltype(&::XFlush) flush = nullptr;
    decltype(&::XSync) sync = nullptr;
    decltype(&::XEventsQueued) events_queued = nullptr;
    decltype(&::XNextEvent) next_event = nullptr;
    decltype(&::XFree) free = nullptr;
    decltype(&::XInternAtoms) intern_atoms = nullptr;
    decltype(&::XChangeProperty) change_property = nullptr;
    decltype(&::XGetWindowProperty) get_window_property = nullptr;
    decltype(&::XCreateWindow) create_window = nullptr;
    decltype(&::XDestroyWindow) destroy_window = nullptr;
    decltype(&::XMapRaised) map_raised = nullptr;
    decltype(&::XMoveWindow) move_window = nullptr;
    decltype(&::XSetInputFocus) set_input_focus = nullptr;
    decltype(&::XSetWMHints) set_wm_hints = nullptr;
    decltype(&::XSetWMNormalHints) set_wm_normal_hints = nullptr;
    decltype(&::XSetWMProtocols) set_wm_protocols = nullptr;
    decltype(&::XCreateGC) create_gc = nullptr;
    decltype(&::XFreeGC) free_gc = nullptr;
    decltype(&::XCreateImage) create_image = nullptr;
    decltype(&::XPutImage) put_image = nullptr;
    decltype(&::XCreateFontCursor) create_font_cursor = nullptr;
    decltype(&::XDefineCursor) define_cursor = nullptr;
    decltype(&::XFreeCursor) free_cursor = nullptr;
    decltype(&::XLookupString) lookup_string = nullptr;
    decltype(&::XLookupKeysym) lookup_keysym = nullptr;
    decltype(&::XKeysymToKeycode) keysym_to_keycode = nullptr;
    decltype(&::XRefreshKeyboardMapping) refresh_keyboard_mapping = nullptr;
    decltype(&::XkbSetDetectableAutoRepeat) xkb_set_detectable_auto_repeat = nullptr;
    decltype(&::XkbKeysymToModifiers) xkb_keysym_to_modifiers = nullptr;
    decltype(&::XResourceManagerString) resource_manager_string = nullptr;
};

struct XextLibrary {
    decltype(&::XShmQueryExtension) shm_query_extension = nullptr;
    decltype(&::XShmGetEventBase) shm_get_event_base = nullptr;
    decltype(&::XShmCreateImage) shm_create_image = nullptr;
    decltype(&::XShmAttach) shm_attach = nullptr;
    decltype(&::XShmDetach) shm_detach = nullptr;
    decltype(&::XShmPutImage) shm_put_image = nullptr;
};

struct XrandrLibrary {
    decltype(&::XRRQueryExtension) query_extension = nullptr;
    decltype(&::XRRGetMonitors) get_monitors = nullptr;
    decltype(&::XRRFreeMonitors) free_monitors = nullptr;
};

extern XlibLibrary xlib;
extern XextLibrary xext;
extern XrandrLibrary xrandr;

// Loads libX11.so.6, libXext.so.6 and libXrandr.so.2 and fills the tables, once a process
// (later calls return the first answer). False when any of them, or any function the window
// calls, is missing: then none is left loaded and the X11 window is not available.
bool load_xlib_libraries();

}  // namespace gfx

#define XOpenDisplay ::gfx::xlib.open_display
#define XCloseDisplay ::gfx::xlib.close_display
#define XSetErrorHandler ::gfx::xlib.set_error_handler
#define XSetIOErrorHandler ::gfx::xlib.set_io_error_handler
#define XSetIOErrorExitHandler ::gfx::xlib.set_io_error_exit_handler
#define XFlush ::gfx::xlib.flush
#define XSync ::gfx::xlib.sync
#define XEventsQueued ::gfx::xlib.events_queued
#define XNextEvent ::gfx::xlib.next_event
#define XFree ::gfx::xlib.free
#define XInternAtoms ::gfx::xlib.intern_atoms
#define XChangeProperty ::gfx::xlib.change_property
#define XGetWindowProperty ::gfx::xlib.get_window_property
#define XCreateWindow ::gfx::xlib.create_window
#define XDestroyWindow ::gfx::xlib.destroy_window
#define XMapRaised ::gfx::xlib.map_raised
#define XMoveWindow ::gfx::xlib.move_window
#define XSetInputFocus ::gfx::xlib.set_input_focus
#define XSetWMHints ::gfx::xlib.set_wm_hints
#define XSetWMNormalHints ::gfx::xlib.set_wm_normal_hints
#define XSetWMProtocols ::gfx::xlib.set_wm_protocols
#define XCreateGC ::gfx::xlib.create_gc
#define XFreeGC ::gfx::xlib.free_gc
#define XCreateImage ::gfx::xlib.create_image
#define XPutImage ::gfx::xlib.put_image
#define XCreateFontCursor ::gfx::xlib.create_font_cursor
#define XDefineCursor ::gfx::xlib.define_cursor
#define XFreeCursor ::gfx::xlib.free_cursor
#define XLookupString ::gfx::xlib.lookup_string
#define XLookupKeysym ::gfx::xlib.lookup_keysym
#define XKeysymToKeycode ::gfx::xlib.keysym_to_keycode
#define XRefreshKeyboardMapping ::gfx::xlib.refresh_keyboard_mapping
#define XkbSetDetectableAutoRepeat ::gfx::xlib.xkb_set_detectable_auto_repeat
#define XkbKeysymToModifiers ::gfx::xlib.xkb_keysym_to_modifiers
#define XResourceManagerString ::gfx::xlib.resource_manager_string

#define XShmQueryExtension ::gfx::xext.shm_query_extension
#define XShmGetEventBase ::gfx::xext.shm_get_event_base
#define XShmCreateImage ::gfx::xext.shm_create_image
#define XShmAttach ::gfx::xext.shm_attach
#define XShmDetach ::gfx::xext.shm_detach
#define XShmPutImage ::gfx::xext.shm_put_image

#define XRRQueryExtension ::gfx::xrandr.query_extension
#define XRRGetMonitors ::gfx::xrandr.get_monitors
#define XRRFreeMonitors ::gfx::xrandr.free_monitors
