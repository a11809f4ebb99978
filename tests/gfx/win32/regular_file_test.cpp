// Files on Windows: only files on a disk open, every read is bounded by what is there, and a
// file others write to or delete while we hold it gives short reads, not failures to open.

#include "gfx/os/regular_file.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A folder of this test's own under the temporary folder, gone at the end.
class Folder {
  public:
    Folder() {
        path_ = fs::temp_directory_path() /
                ("regular_file_test_" + std::to_string(GetCurrentProcessId()) + "_" +
                 std::to_string(GetTickCount64()));
        fs::create_directories(path_);
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    std::string file(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        const fs::path at = path_ / name;
        std::ofstream out(at, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return at.string();
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

std::vector<std::uint8_t> counting_bytes(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return bytes;
}

struct ReadCase {
    const char* name;
    std::uint64_t offset;
    std::size_t asked;
    std::size_t expected;  // bytes the file has from there, at most `asked`
};

class RegularFileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(RegularFileRead, GivesTheBytesThereFromTheOffset) {
    const ReadCase c = GetParam();
    Folder folder;
    const std::vector<std::uint8_t> bytes = counting_bytes(100);
    auto file = gfx::RegularFile::open(folder.file("data.bin", bytes).c_str());
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->size(), 100u);
    std::vector<std::uint8_t> out(c.asked, 0xEE);
    const std::size_t got = file->read_at(c.offset, out);
    ASSERT_EQ(got, c.expected) << c.name;
    for (std::size_t i = 0; i < got; ++i)
        ASSERT_EQ(out[i], bytes[static_cast<std::size_t>(c.offset) + i]) << c.name << " byte " << i;
    EXPECT_FALSE(file->read_failed()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(, RegularFileRead,
                         ::testing::Values(ReadCase{"whole", 0, 100, 100},
                                           ReadCase{"middle", 10, 20, 20},
                                           ReadCase{"across_the_end", 90, 20, 10},
                                           ReadCase{"at_the_end", 100, 5, 0},
                                           ReadCase{"past_the_end", 5000, 5, 0},
                                           ReadCase{"beyond_4_gib", 0x1'0000'0010ULL, 5, 0},
                                           ReadCase{"largest_offset", UINT64_MAX, 5, 0}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(RegularFileOpen, RefusesWhatIsNotAFileOnADisk) {
    Folder folder;
    const std::string folder_name = folder.path().string();
    const std::string missing = (folder.path() / "missing.bmp").string();
    // A pipe that exists but has no one behind it yet: opening must not wait for a writer.
    const std::string pipe_name =
        "\\\\.\\pipe\\regular_file_test_" + std::to_string(GetCurrentProcessId());
    const HANDLE pipe = CreateNamedPipeA(pipe_name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1,
                                         0, 0, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    const std::array<const char*, 6> names{folder_name.c_str(), missing.c_str(), "NUL", "CON",
                                           pipe_name.c_str(),   nullptr};
    for (const char* name : names)
        EXPECT_FALSE(gfx::RegularFile::open(name).has_value()) << (name ? name : "(null)");
    CloseHandle(pipe);
}

TEST(RegularFileOpen, LetsOthersWriteAndDeleteMeanwhile) {
    Folder folder;
    const std::string name = folder.file("shared.bin", counting_bytes(64));
    auto file = gfx::RegularFile::open(name.c_str());
    ASSERT_TRUE(file.has_value());
    // Another program writing to the file, then deleting it, is not kept out by our handle.
    const HANDLE writer = CreateFileA(name.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    CloseHandle(writer);
    EXPECT_TRUE(DeleteFileA(name.c_str()));
    // What we opened still reads.
    std::array<std::uint8_t, 64> out{};
    EXPECT_EQ(file->read_at(0, out), 64u);
    EXPECT_EQ(out[1], counting_bytes(64)[1]);
}

TEST(RegularFileOpen, ReadsAnEmptyFileAsEmpty) {
    Folder folder;
    auto file = gfx::RegularFile::open(folder.file("empty.bin", {}).c_str());
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->size(), 0u);
    std::array<std::uint8_t, 4> out{};
    EXPECT_EQ(file->read_at(0, out), 0u);
    EXPECT_FALSE(file->read_failed());
}

}  // namespace
