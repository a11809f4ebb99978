#pragma once

#include "gfx/bmp/bmp_decode.h"
#include "gfx/image.h"

namespace gfx {

// Opens `file_name` read-only and decodes it into `image`: cannot_open (image untouched) when
// the name is null, the file cannot be opened or not a byte of it read, or it is not a regular
// file (a FIFO, socket, device or directory, also through a symlink), else what decode_bmp says.
// Never waits for bytes to arrive, and reads only what decode_bmp asks for. A null image is
// untouched and gives bad_bitmap once the file has opened.
LoadResult load_bmp_file(const char* file_name, Image* image);

}  // namespace gfx
