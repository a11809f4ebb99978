#pragma once

// Exists so that each window system's libraries are opened when its backend is tried, not linked.
//
// A system library opened at run time by its soname, and its functions looked up one by one,
// so that the program starts where one is missing and a session maps only its own.

namespace gfx {

// An open library and whether every function asked of it so far was found.
struct SharedLibrary {
    void* handle = nullptr;
    bool complete = false;
};

// nullptr handle (and complete false) when the library cannot be found or loaded. Nothing is
// printed either way.
SharedLibrary open_shared_library(const char* soname);

// Closes it, as when one of its functions is missing; nothing of it may be used afterwards.
void close_shared_library(SharedLibrary& library);

// The address of `name` in the library, or nullptr.
void* find_library_symbol(const SharedLibrary& library, const char* name);

// Points `function` at `name` in the library; a missing one leaves it null and the library
// incomplete.
template <typename Function>
void find_function(SharedLibrary& library, const char* name, Function*& function) {
    // POSIX guarantees that dlsym's object pointer converts to a function pointer.
    function = reinterpret_cast<Function*>(find_library_symbol(library, name));
    if (function == nullptr) library.complete = false;
}

}  // namespace gfx
