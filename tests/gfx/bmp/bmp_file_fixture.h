#pragma once

// What the file loader's tests share: a folder to write bitmaps into, and a small picture.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tests/gfx/pixel_compare.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/temp_dir.h"

namespace gfx_test {

inline constexpr gfx::Pixel fill = 0x12345678;

// A fresh folder for the test's files, removed with them at the end.
struct BmpFiles : test_support::TempDir {
    BmpFiles() : TempDir("bmp_file") {
        if (path().empty()) ADD_FAILURE() << "no temporary folder could be made";
    }
    std::string write(const char* name, const std::vector<std::uint8_t>& bytes) const {
        const auto file = path() / name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return file.string();
    }
};

inline const std::vector<std::uint32_t> picture = {0xFF0000, 0x00FF00, 0x0000FF,
                                                   0x123456, 0xFFFFFF, 0x000000};

inline gfx::Image picture_image() {
    gfx::Image expected = filled(3, 2, 0);
    for (std::size_t i = 0; i < picture.size(); ++i)
        expected.pixels[i] = 0xFF000000 | picture[i];
    return expected;
}

}  // namespace gfx_test
