#include "gfx/os/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace gfx {

std::optional<RegularFile> RegularFile::open(const char* file_name) {
    if (file_name == nullptr) return std::nullopt;
    // stat() first keeps us from opening a FIFO at all (with no writer, open would block), and
    // O_NONBLOCK keeps open() from waiting should the name be swapped for one in between,
    // which fstat() then sees.
    struct stat info {};
    if (::stat(file_name, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    const int fd = ::open(file_name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
        ::close(fd);
        return std::nullopt;
    }
    return RegularFile(fd, static_cast<std::uint64_t>(info.st_size));
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : handle_(other.handle_), size_(other.size_), failed_(other.failed_) {
    other.handle_ = -1;
}

RegularFile::~RegularFile() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

std::size_t RegularFile::read_at(std::uint64_t offset, std::span<std::uint8_t> out) {
    const int fd = static_cast<int>(handle_);
    std::size_t done = 0;
    while (done < out.size()) {
        // off_t is signed: an offset past its range is the end of any file.
        if (offset > static_cast<std::uint64_t>(INT64_MAX) - done) break;
        const ssize_t got =
            ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failed_ = true;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

}  // namespace gfx
