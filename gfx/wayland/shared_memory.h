#pragma once

// Memory the compositor maps as well: a wl_shm pool's file.

#include <cstddef>

namespace gfx {

// A descriptor of `bytes` bytes of shared memory that no name in any file system leads to: a
// memfd, sealed at its size. Where memfd_create cannot be had (a kernel or sandbox without it),
// POSIX shared memory, its name removed as soon as it is open. -1 when neither can be had (no
// descriptor left, no memory).
int make_shared_memory(std::size_t bytes);

}  // namespace gfx
