#include "gfx/os/address_space.h"

#include <sys/mman.h>

namespace gfx {

bool address_space_to_spare(std::size_t bytes) {
    // Inaccessible and unreserved: it costs neither memory nor swap, only the address space
    // that the limit counts.
    void* room =
        mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED) return false;
    munmap(room, bytes);
    return true;
}

}  // namespace gfx
