#include "gfx/sdl_window/sdl_library.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <type_traits>

namespace gfx {
namespace {

bool load(SdlLibrary& sdl) {
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return false;
    bool complete = true;
#define GFX_SDL_LOOKUP(name)                                                       \
    sdl.name = reinterpret_cast<decltype(sdl.name)>(dlsym(library, "SDL_" #name)); \
    complete = complete && sdl.name != nullptr;
    GFX_SDL_FUNCTIONS(GFX_SDL_LOOKUP)
#undef GFX_SDL_LOOKUP
    static_assert(std::is_same_v<decltype(sdl.GetWindowWMInfo), decltype(&SDL_GetWindowWMInfo)>);
    sdl.GetWindowWMInfo =
        reinterpret_cast<decltype(sdl.GetWindowWMInfo)>(dlsym(library, "SDL_GetWindowWMInfo"));
    complete = complete && sdl.GetWindowWMInfo != nullptr;
    // Kept loaded for the process's life: SDL leaves handlers and threads of its libraries
    // behind that must not lose their code.
    return complete;
}

}  // namespace

const SdlLibrary* sdl_library() {
    static SdlLibrary sdl;
    static const bool loaded = load(sdl);
    return loaded ? &sdl : nullptr;
}

}  // namespace gfx
