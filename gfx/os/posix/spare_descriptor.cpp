/*
 * Keeps one descriptor open on /dev/null until release closes it; repeated holds reuse it.
 */
#include "gfx/os/spare_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

namespace gfx {

bool SpareDescriptor::hold() {
    if (fd_ < 0) fd_ = open("/dev/null", O_RDONLY | O_CLOEXEC);
    return fd_ >= 0;
}

void SpareDescriptor::release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

}  // namespace gfx
