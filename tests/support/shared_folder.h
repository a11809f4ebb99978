#pragma once

// A folder under /tmp that every user can enter, for what a test runs as another user: the
// test's own temporary folder may be private (a TMPDIR inside root's home), and the checkout
// may be anywhere. Removed with everything in it when destroyed.

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace test_support {

class SharedFolder {
  public:
    explicit SharedFolder(const char* stem) {
        std::string pattern = std::string("/tmp/") + stem + "_XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) return;
        path_ = pattern;
        chmod(path_.c_str(), 0755);
    }
    ~SharedFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    SharedFolder(const SharedFolder&) = delete;
    SharedFolder& operator=(const SharedFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

    // A copy of `file` in the folder that everyone may read and run; its path, or empty.
    std::filesystem::path copy_runnable(const std::filesystem::path& file) const {
        const std::filesystem::path copy = path_ / file.filename();
        std::error_code error;
        std::filesystem::copy_file(file, copy, error);
        if (error || chmod(copy.c_str(), 0755) != 0) return {};
        return copy;
    }

  private:
    std::filesystem::path path_;
};

}  // namespace test_support
