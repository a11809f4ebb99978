#pragma once

namespace gfx {

// Where the system numbers its standard streams 0, 1 and 2: opens the null device on each of
// them that is closed, leaving open ones alone. Started with them closed, the next descriptor
// we open (the X connection, a pipe) would take their place, and a library's stray write to
// stderr would land in it. Does nothing where handles are not numbered that way.
void reopen_closed_standard_fds();

}  // namespace gfx
