#pragma once

// SDL2, loaded only when a window is to be shown through it (Wayland): linked into the
// program, it and the fifty libraries it needs would be loaded at every start, X11 included,
// and cost about 4 ms before the first frame. The calls the Wayland window makes, as pointers.

#include <SDL.h>

// SDL_syswm.h brings in Xlib, whose macros (KeyPress, None, Status, ...) would clash with the
// backend's own names: its one type here is declared, not included.
struct SDL_SysWMinfo;

namespace gfx {

#define GFX_SDL_FUNCTIONS(F) \
    F(ConvertPixels)         \
    F(CreateSystemCursor)    \
    F(CreateWindow)          \
    F(DestroyWindow)         \
    F(FillRect)              \
    F(FreeCursor)            \
    F(GetCurrentVideoDriver) \
    F(GetKeyboardFocus)      \
    F(GetKeyboardState)      \
    F(GetWindowID)           \
    F(GetWindowSurface)      \
    F(Init)                  \
    F(LockSurface)           \
    F(LogSetOutputFunction)  \
    F(MapRGB)                \
    F(PeepEvents)            \
    F(PumpEvents)            \
    F(Quit)                  \
    F(RaiseWindow)           \
    F(SetCursor)             \
    F(SetHint)               \
    F(StartTextInput)        \
    F(TLSCleanup)            \
    F(UnlockSurface)         \
    F(UpdateWindowSurface)   \
    F(UpdateWindowSurfaceRects)

struct SdlLibrary {
#define GFX_SDL_POINTER(name) decltype(&SDL_##name) name = nullptr;
    GFX_SDL_FUNCTIONS(GFX_SDL_POINTER)
#undef GFX_SDL_POINTER
    SDL_bool (*GetWindowWMInfo)(SDL_Window* window, SDL_SysWMinfo* info) = nullptr;
};

// libSDL2 with every call above, loaded on first use and kept; nullptr when it is not
// installed or lacks one of them.
const SdlLibrary* sdl_library();

}  // namespace gfx
