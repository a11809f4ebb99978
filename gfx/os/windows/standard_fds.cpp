#include "gfx/os/standard_fds.h"

namespace gfx {

// Windows hands out handles, not the lowest free number, so nothing we open can take the place
// of a missing standard stream: there is nothing to reopen.
void reopen_closed_standard_fds() {}

}  // namespace gfx
