#include "gfx/os/standard_fds.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace gfx {

void reopen_closed_standard_fds() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // open() takes the lowest free descriptor: `fd`, as the ones below it are open by now.
        // Should another thread have taken `fd` meanwhile, ours is not needed.
        const int opened = open("/dev/null", O_RDWR | O_NOCTTY);
        if (opened >= 0 && opened != fd) close(opened);
    }
}

}  // namespace gfx
