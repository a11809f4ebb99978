// A page has no terminal: without a canvas to show the screen (a page that has none), the
// program runs on with no keys at all, and only closing the page ends it.

#include "gfx/backend.h"

namespace gfx {

std::unique_ptr<Backend> start_console_backend(Screen&) {
    return std::make_unique<Backend>();
}

}  // namespace gfx
