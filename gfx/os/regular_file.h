#pragma once

// A regular file opened read-only for a decoder that reads at offsets: never a pipe, socket,
// device or directory (they have no size to read up to, and may never deliver), and never
// waiting for bytes to arrive.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace gfx {

class RegularFile {
  public:
    // The file, or nothing when the name is null, it cannot be opened, or it is not a regular
    // file (also through a link).
    static std::optional<RegularFile> open(const char* file_name);

    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&&) = delete;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    // The size the system gives when it was opened, not one the file claims.
    std::uint64_t size() const { return size_; }

    // Reads up to out.size() bytes from `offset`; fewer at the end of the file or after a
    // failed read, which also sets read_failed(). Never through a mapping, so a file cut short
    // while we read it gives a short read instead of a crash.
    std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> out);

    bool read_failed() const { return failed_; }

  private:
    RegularFile(std::intptr_t handle, std::uint64_t size) : handle_(handle), size_(size) {}

    std::intptr_t handle_;  // the system's descriptor or handle
    std::uint64_t size_;
    bool failed_ = false;
};

}  // namespace gfx
