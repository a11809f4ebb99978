#include "gfx/os/regular_file.h"

#include <windows.h>

#include <cstdint>
#include <limits>

namespace gfx {
namespace {

HANDLE as_handle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

std::optional<RegularFile> RegularFile::open(const char* file_name) {
    if (file_name == nullptr) return std::nullopt;
    // Others may read, write, rename or delete the file meanwhile, as they could on POSIX; a
    // file cut short under us gives short reads. FILE_FLAG_BACKUP_SEMANTICS is left out, so a
    // directory fails to open here already.
    const HANDLE file =
        CreateFileA(file_name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    // Names such as "CON", "NUL" or "\\.\pipe\x" open devices and pipes, which have no size to
    // read up to and may never deliver: only files on a disk are read.
    BY_HANDLE_FILE_INFORMATION info{};
    LARGE_INTEGER size{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !GetFileSizeEx(file, &size) ||
        size.QuadPart < 0) {
        CloseHandle(file);
        return std::nullopt;
    }
    return RegularFile(reinterpret_cast<std::intptr_t>(file),
                       static_cast<std::uint64_t>(size.QuadPart));
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : handle_(other.handle_), size_(other.size_), failed_(other.failed_) {
    other.handle_ = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);
}

RegularFile::~RegularFile() {
    if (as_handle(handle_) != INVALID_HANDLE_VALUE) CloseHandle(as_handle(handle_));
}

std::size_t RegularFile::read_at(std::uint64_t offset, std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        // Offsets are signed 64-bit on the way down: one past that range is past any file.
        if (offset > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) - done)
            break;
        const std::uint64_t at = offset + done;
        // ReadFile takes a DWORD count; larger reads go in pieces.
        const std::size_t left = out.size() - done;
        const DWORD want = left > std::numeric_limits<DWORD>::max()
                               ? std::numeric_limits<DWORD>::max()
                               : static_cast<DWORD>(left);
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        DWORD got = 0;
        if (!ReadFile(as_handle(handle_), out.data() + done, want, &got, &where)) {
            // Reading at or past the end is the end, not a failure.
            if (GetLastError() != ERROR_HANDLE_EOF) failed_ = true;
            break;
        }
        if (got == 0) break;
        done += got;
    }
    return done;
}

}  // namespace gfx
