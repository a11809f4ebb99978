#include "gfx/os/quiet_stderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace gfx {
namespace {

// Scopes may overlap on different threads (a connection given up on while it waits, left to
// finish alone, beside the next backend's): the first one in silences standard error, the last
// one out gives it back, so that none gives it back while another still needs it quiet.
std::mutex quiet_lock;
int quiet_scopes = 0;
int saved_stderr = -1;  // the original fd 2 while silenced; -1 when it was not (or is not)

void silence() {
    // With fd 2 closed nothing can be printed, and opening /dev/null would land on it.
    if (fcntl(STDERR_FILENO, F_GETFD) == -1) return;
    saved_stderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved_stderr < 0) return;
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_fd < 0) {
        close(saved_stderr);
        saved_stderr = -1;
        return;
    }
    while (dup2(null_fd, STDERR_FILENO) < 0 && errno == EINTR) {
    }
    close(null_fd);
}

void give_back() {
    if (saved_stderr < 0) return;
    while (dup2(saved_stderr, STDERR_FILENO) < 0 && errno == EINTR) {
    }
    close(saved_stderr);
    saved_stderr = -1;
}

}  // namespace

QuietStderr::QuietStderr() {
    const std::lock_guard guard(quiet_lock);
    if (quiet_scopes++ == 0) silence();
}

QuietStderr::~QuietStderr() {
    const std::lock_guard guard(quiet_lock);
    if (--quiet_scopes == 0) give_back();
}

}  // namespace gfx
