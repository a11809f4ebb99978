#include "gfx/os/quiet_stderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace gfx {

QuietStderr::QuietStderr() {
    // With fd 2 closed nothing can be printed, and opening /dev/null would land on it.
    if (fcntl(STDERR_FILENO, F_GETFD) == -1) return;
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved_ < 0) return;
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_fd < 0) {
        close(saved_);
        saved_ = -1;
        return;
    }
    while (dup2(null_fd, STDERR_FILENO) < 0 && errno == EINTR) {
    }
    close(null_fd);
}

QuietStderr::~QuietStderr() {
    if (saved_ < 0) return;
    while (dup2(saved_, STDERR_FILENO) < 0 && errno == EINTR) {
    }
    close(saved_);
}

}  // namespace gfx
