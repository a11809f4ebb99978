#include "gfx/wayland/shared_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace gfx {
namespace {

// POSIX shared memory under a name of this process's own, gone as soon as it is open; another
// name is tried if one is taken (left by a process that died between the two calls).
int unlinked_posix_shared_memory() {
    static std::atomic<unsigned> made{0};
    constexpr int attempts = 16;
    for (int i = 0; i < attempts; ++i) {
        const std::string name =
            "/unicorn-" + std::to_string(getpid()) + "-" + std::to_string(made.fetch_add(1));
        const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            shm_unlink(name.c_str());
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

bool set_size(int fd, std::size_t bytes) {
    int result = 0;
    while ((result = ftruncate(fd, static_cast<off_t>(bytes))) < 0 && errno == EINTR) {
    }
    return result == 0;
}

}  // namespace

int make_shared_memory(std::size_t bytes) {
    int fd = memfd_create("unicorn-window", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    const bool sealable = fd >= 0;
    if (fd < 0) fd = unlinked_posix_shared_memory();
    if (fd < 0) return -1;
    if (!set_size(fd, bytes)) {
        close(fd);
        return -1;
    }
    // The size is fixed from here on: the compositor maps it too.
    if (sealable) fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
    return fd;
}

}  // namespace gfx
