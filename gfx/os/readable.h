#pragma once

// POSIX only: waiting on a descriptor.

namespace gfx {

// Waits up to `timeout_ms` (-1: for good) for `fd` to be readable, or closed at its other end;
// a signal that interrupts the wait does not end it early. False if it never was.
bool wait_readable(int fd, int timeout_ms);

}  // namespace gfx
