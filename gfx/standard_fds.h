#pragma once

namespace gfx {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, leaving open ones alone.
// Started with them closed, the next descriptor we open (the X connection, a pipe) would take
// their place, and a library's stray write to stderr would land in it.
void reopen_closed_standard_fds();

}  // namespace gfx
