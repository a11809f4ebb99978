#include "gfx/os/standard_fds.h"

namespace gfx {

// A page's standard streams are the runtime's own (the console), never closed descriptors that a
// file could take the place of.
void reopen_closed_standard_fds() {}

}  // namespace gfx
