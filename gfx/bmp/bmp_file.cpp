#include "gfx/bmp/bmp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "gfx/bmp/bmp_source.h"

namespace gfx {

namespace {

struct FileDescriptor {
    int fd = -1;
    explicit FileDescriptor(int descriptor) : fd(descriptor) {}
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
};

// What reading a file has met: bytes delivered, and whether a read failed (not merely ended).
struct ReadLog {
    std::uint64_t delivered = 0;
    bool failed = false;
};

// Reads with pread, never through a mapping: a file cut short while we read it then gives a
// short read instead of SIGBUS.
std::size_t read_at(int fd, std::uint64_t offset, std::span<std::uint8_t> out, ReadLog& log) {
    std::size_t done = 0;
    while (done < out.size()) {
        const std::uint64_t at = offset + done;
        if (at > static_cast<std::uint64_t>(INT64_MAX)) break;
        const ssize_t got =
            ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) log.failed = true;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    log.delivered += done;
    return done;
}

}  // namespace

LoadResult load_bmp_file(const char* file_name, Image* image) {
    if (file_name == nullptr) return LoadResult::cannot_open;
    // Regular files only. A FIFO, socket or device has no size to read up to and may never
    // deliver (a FIFO with no writer blocks in open, /dev/zero never ends); stat() first
    // keeps us from opening one at all, and O_NONBLOCK keeps open() from waiting should the
    // name be swapped for a FIFO in between, which fstat() then sees.
    struct stat info {};
    if (::stat(file_name, &info) != 0 || !S_ISREG(info.st_mode)) return LoadResult::cannot_open;
    const FileDescriptor file(::open(file_name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.fd < 0) return LoadResult::cannot_open;
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
        return LoadResult::cannot_open;
    }
    if (image == nullptr) return LoadResult::bad_bitmap;
    // The size the system gives, not one the file claims; reads past a later shrink come back
    // short and end the rows there.
    ReadLog log;
    const BmpSource source{static_cast<std::uint64_t>(info.st_size),
                           [fd = file.fd, &log](std::uint64_t offset, std::span<std::uint8_t> out) {
                               return read_at(fd, offset, out, log);
                           }};
    const LoadResult result = decode_bmp(source, *image);
    // Not a byte could be read (an I/O error, not an empty file): the image is untouched.
    if (log.failed && log.delivered == 0) return LoadResult::cannot_open;
    return result;
}

}  // namespace gfx
