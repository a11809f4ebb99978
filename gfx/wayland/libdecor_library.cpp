/*
 * Fills the process-wide table of libdecor function pointers that the header's macros send each
 * call through. The shared library is opened once and each name is looked up. Afterwards either
 * the library stays open with the table filled, or the table is emptied and the library is closed.
 */
#include "gfx/wayland/libdecor_library.h"

#include "gfx/os/shared_library.h"

namespace gfx {

// All of its pointers stay null until load() fills them.
LibdecorLibrary libdecor_library;

namespace {

// The names are spelt out: the macros of libdecor_library.h stand for the table's fields.
void find_functions(SharedLibrary& library, LibdecorLibrary& f) {
    find_function(library, "libdecor_new", f.decor_new);
    find_function(library, "libdecor_unref", f.decor_unref);
    find_function(library, "libdecor_decorate", f.decorate);
    find_function(library, "libdecor_frame_unref", f.frame_unref);
    find_function(library, "libdecor_frame_set_title", f.frame_set_title);
    find_function(library, "libdecor_frame_set_app_id", f.frame_set_app_id);
    find_function(library, "libdecor_frame_set_min_content_size", f.frame_set_min_content_size);
    find_function(library, "libdecor_frame_set_max_content_size", f.frame_set_max_content_size);
    find_function(library, "libdecor_frame_unset_capabilities", f.frame_unset_capabilities);
    find_function(library, "libdecor_frame_map", f.frame_map);
    find_function(library, "libdecor_frame_commit", f.frame_commit);
    find_function(library, "libdecor_configuration_get_content_size",
                  f.configuration_get_content_size);
    find_function(library, "libdecor_state_new", f.state_new);
    find_function(library, "libdecor_state_free", f.state_free);
}

bool load() {
    SharedLibrary library = open_shared_library("libdecor-0.so.0");
    find_functions(library, libdecor_library);
    // When complete is false, the table is reset to null before the library is closed, so no
    // pointer into unmapped code remains.
    if (library.complete) return true;
    libdecor_library = LibdecorLibrary{};
    close_shared_library(library);
    return false;
}

}  // namespace

bool load_libdecor_library() {
    // As a function-local static, load() runs once, even when the first calls come at the same
    // time, and a failure is never retried.
    static const bool loaded = load();
    return loaded;
}

}  // namespace gfx
