#pragma once

// A temporary working directory holding copies of the shipped bitmaps, as the program expects
// to find them; removed with everything in it at the end.

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace e2e {

class ArtDirectory {
  public:
    explicit ArtDirectory(const std::filesystem::path& assets) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "unicorn-wd-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return;
        path_ = pattern;
        for (const char* name : {"background.bmp", "unicorn1.bmp", "unicorn2.bmp"})
            std::filesystem::copy_file(assets / name, path_ / name);
    }
    ~ArtDirectory() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ArtDirectory(const ArtDirectory&) = delete;
    ArtDirectory& operator=(const ArtDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace e2e
