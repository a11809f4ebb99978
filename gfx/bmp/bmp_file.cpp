#include "gfx/bmp/bmp_file.h"

#include <cstdint>

#include "gfx/bmp/bmp_source.h"
#include "gfx/os/regular_file.h"

namespace gfx {

LoadResult load_bmp_file(const char* file_name, Image* image) {
    std::optional<RegularFile> file = RegularFile::open(file_name);
    if (!file) return LoadResult::cannot_open;
    if (image == nullptr) return LoadResult::bad_bitmap;
    // Reads past a later shrink come back short and end the rows there.
    std::uint64_t delivered = 0;
    const BmpSource source{file->size(),
                           [&file, &delivered](std::uint64_t offset, std::span<std::uint8_t> out) {
                               const std::size_t got = file->read_at(offset, out);
                               delivered += got;
                               return got;
                           }};
    const LoadResult result = decode_bmp(source, *image);
    // Not a byte could be read (an I/O error, not an empty file): the image is untouched.
    if (file->read_failed() && delivered == 0) return LoadResult::cannot_open;
    return result;
}

}  // namespace gfx
