#include "gfx/os/shared_library.h"

#include <dlfcn.h>

namespace gfx {

SharedLibrary open_shared_library(const char* soname) {
    // Local: its symbols are reached through our tables only, never by name from elsewhere.
    // Lazy: only the functions called are bound.
    SharedLibrary library;
    library.handle = dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
    library.complete = library.handle != nullptr;
    return library;
}

void close_shared_library(SharedLibrary& library) {
    if (library.handle != nullptr) dlclose(library.handle);
    library = SharedLibrary{};
}

void* find_library_symbol(const SharedLibrary& library, const char* name) {
    if (library.handle == nullptr) return nullptr;
    return dlsym(library.handle, name);
}

}  // namespace gfx
