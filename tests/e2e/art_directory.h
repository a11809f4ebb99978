#pragma once

// A temporary working directory holding copies of the shipped bitmaps, as the program expects
// to find them; removed with everything in it at the end.

#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace e2e {

class ArtDirectory {
  public:
    explicit ArtDirectory(const std::filesystem::path& assets) {
        if (folder_.path().empty()) return;
        for (const char* name : {"background.bmp", "unicorn1.bmp", "unicorn2.bmp"})
            std::filesystem::copy_file(assets / name, folder_.path() / name);
    }
    const std::filesystem::path& path() const { return folder_.path(); }

  private:
    test_support::TempDir folder_{"unicorn-wd"};
};

}  // namespace e2e
