// The file loader against what only POSIX systems put at a name (FIFOs, sockets, device links),
// and against files that are huge, sparse or cut while they are read.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gfx/bmp/bmp_file.h"
#include "tests/gfx/bmp/bmp_file_fixture.h"
#include "tests/gfx/pixel_compare.h"
#include "tests/support/bmp_writer.h"

namespace gfx_test {
namespace {

using gfx::load_bmp_file;
using gfx::LoadResult;

// Bytes a thread of this process has read through read() and pread() (rchar in its
// /proc/self/task/<tid>/io), or -1 where the kernel does not count them.
long long bytes_read_by(pid_t thread) {
    std::ifstream io("/proc/self/task/" + std::to_string(thread) + "/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") return value;
    }
    return -1;
}

bool reads_are_counted() {
    return bytes_read_by(static_cast<pid_t>(::gettid())) >= 0;
}

// Runs the load on a thread of its own, so that its reads alone are counted (a new thread
// starts from zero) and a load that blocks (in open on a FIFO, say) fails the test instead of
// hanging it: after `patience` the FIFO gets a writer, which lets it go.
struct TimedLoad {
    LoadResult result = LoadResult::ok;
    bool returned_in_time = false;
    long long bytes_read = -1;
};

TimedLoad load_within(const std::string& name, gfx::Image& image,
                      std::chrono::milliseconds patience) {
    TimedLoad load;
    std::promise<pid_t> done;
    std::promise<void> counted;
    auto finished = done.get_future();
    std::thread loader([&, may_exit = counted.get_future()] {
        load.result = load_bmp_file(name.c_str(), &image);
        done.set_value(static_cast<pid_t>(::gettid()));
        may_exit.wait();  // its counters go with it
    });
    load.returned_in_time = finished.wait_for(patience) == std::future_status::ready;
    if (!load.returned_in_time) {
        const int writer = ::open(name.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
    }
    load.bytes_read = bytes_read_by(finished.get());
    counted.set_value();
    loader.join();
    return load;
}

// What stands at the name instead of a regular file.
enum class NotRegular { fifo_without_writer, dev_zero_symlink, unix_socket };

struct NotRegularCase {
    const char* name;
    NotRegular kind;
};

// Shown as its name, so the test lists (and CTest) name each case the same on every run.
void PrintTo(const NotRegularCase& c, std::ostream* out) {
    *out << c.name;
}

class LoadBmpFileNotRegular : public ::testing::TestWithParam<NotRegularCase> {};

// Such a file may never deliver (no writer ever comes, /dev/zero never ends): it cannot be
// opened as a bitmap, at once, without a byte read from it.
TEST_P(LoadBmpFileNotRegular, CannotOpenAtOnceWithoutReading) {
    BmpFiles dir;
    const std::string name = (dir.path() / "background.bmp").string();
    int socket_fd = -1;
    switch (GetParam().kind) {
        case NotRegular::fifo_without_writer:
            ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
            break;
        case NotRegular::dev_zero_symlink:
            ASSERT_EQ(::symlink("/dev/zero", name.c_str()), 0);
            break;
        case NotRegular::unix_socket: {
            socket_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            ASSERT_GE(socket_fd, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            ASSERT_LT(name.size(), sizeof address.sun_path);
            std::copy(name.begin(), name.end(), address.sun_path);
            ASSERT_EQ(
                ::bind(socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
            ASSERT_EQ(::listen(socket_fd, 1), 0);
            break;
        }
    }
    if (!reads_are_counted()) GTEST_SKIP() << "no /proc/self/io to count bytes read";
    gfx::Image image = filled(3, 2, fill);
    const TimedLoad load = load_within(name, image, std::chrono::seconds(5));
    if (socket_fd >= 0) ::close(socket_fd);
    EXPECT_TRUE(load.returned_in_time) << "the load waited for the file";
    EXPECT_EQ(load.result, LoadResult::cannot_open);
    EXPECT_EQ(load.bytes_read, 0);
    EXPECT_TRUE(same_pixels(filled(3, 2, fill), image));
}

INSTANTIATE_TEST_SUITE_P(
    , LoadBmpFileNotRegular,
    ::testing::Values(NotRegularCase{"fifo_without_writer", NotRegular::fifo_without_writer},
                      NotRegularCase{"dev_zero_symlink", NotRegular::dev_zero_symlink},
                      NotRegularCase{"unix_socket", NotRegular::unix_socket}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A file of `size` bytes, holes except for `parts` written at their offsets: a huge file
// that takes no room on disk.
std::string sparse_file(
    const BmpFiles& dir, const char* name, std::uint64_t size,
    const std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>>& parts) {
    const std::string path = (dir.path() / name).string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    for (const auto& [at, bytes] : parts) {
        EXPECT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at)),
                  static_cast<ssize_t>(bytes.size()));
    }
    ::close(fd);
    return path;
}

// The headers of a 24-bit file of any size, without its rows.
std::vector<std::uint8_t> headers_24(int width, std::int32_t stored_height) {
    bmp_test::BmpDescription d;
    d.width = 1;
    d.height = 1;
    d.pixels = {0};
    d.header_width = width;
    d.header_height = stored_height;
    auto bytes = bmp_test::build(d);
    bytes.resize(bmp_test::layout(d).pixels);
    return bytes;
}

constexpr std::uint64_t header_bytes = 54;  // file header and a 40-byte info header
constexpr long long head_read = 70;         // what the loader reads first, any header kind

// Reading a huge file costs the headers and the rows that land in the image; one that is no
// bitmap, a few bytes. Counted as the bytes the process really read.
TEST(LoadBmpFile, ReadsOnlyTheHeadersAndTheRowsShown) {
    if (!reads_are_counted()) GTEST_SKIP() << "no /proc/self/io to count bytes read";
    BmpFiles dir;
    constexpr std::uint64_t gib = std::uint64_t{1} << 30;

    // 1 GiB that starts with the wrong signature.
    const std::string junk = sparse_file(dir, "junk.bmp", gib, {{0, {'X', 'Y'}}});
    gfx::Image image = filled(240, 160, fill);
    TimedLoad load = load_within(junk, image, std::chrono::seconds(5));
    EXPECT_EQ(load.result, LoadResult::bad_bitmap);
    EXPECT_LE(load.bytes_read, head_read);

    // 240 x 1,000,000, bottom-up, 720 MB: the image shows the 160 rows stored last. The very
    // last one (the picture's top row) is red, to show that those are the rows read.
    constexpr int width = 240;
    constexpr std::int32_t height = 1'000'000;
    constexpr std::uint64_t stride = width * 3;
    const std::uint64_t size = header_bytes + stride * height;
    std::vector<std::uint8_t> red_row(stride, 0);
    for (std::size_t x = 0; x < width; ++x)
        red_row[3 * x + 2] = 0xFF;  // B, G, R
    const std::string tall = sparse_file(
        dir, "tall.bmp", size, {{0, headers_24(width, height)}, {size - stride, red_row}});
    load = load_within(tall, image, std::chrono::seconds(5));
    EXPECT_EQ(load.result, LoadResult::ok);
    EXPECT_LE(load.bytes_read, head_read + static_cast<long long>(160 * stride));
    EXPECT_EQ(image.at(0, 0), 0xFFFF0000u);
    EXPECT_EQ(image.at(239, 0), 0xFFFF0000u);
    EXPECT_EQ(image.at(0, 1), 0xFF000000u);
    EXPECT_EQ(image.at(239, 159), 0xFF000000u);

    // 1,000,000 x 2: a 3 x 2 image needs 9 bytes of each row, not the row's 3 MB.
    constexpr std::uint64_t wide_stride = 3'000'000;
    const std::string wide = sparse_file(dir, "wide.bmp", header_bytes + 2 * wide_stride,
                                         {{0, headers_24(1'000'000, 2)}});
    gfx::Image small = filled(3, 2, fill);
    load = load_within(wide, small, std::chrono::seconds(5));
    EXPECT_EQ(load.result, LoadResult::ok);
    EXPECT_LE(load.bytes_read, head_read + 2 * 9);
    EXPECT_TRUE(same_pixels(filled(3, 2, 0xFF000000), small));
}

// Whether a loaded pixel holds, channel by channel, the picture's byte or zero. A read that
// races a truncation of the same page may be handed the page's zeroed tail by the kernel, so
// those bytes are what the file held at that instant; anything else would be our fault.
bool from_file_or_zeroed(gfx::Pixel got, std::uint32_t stored) {
    if ((got & 0xFF000000u) != 0xFF000000u) return false;
    for (const int shift : {0, 8, 16}) {
        const std::uint32_t have = (got >> shift) & 0xFFu;
        if (have != 0 && have != ((stored >> shift) & 0xFFu)) return false;
    }
    return true;
}

// A file rewritten and cut to a random length over and over while it is loaded, as an editor
// or a copy in progress would: every load returns, and what it leaves is whole rows of the
// picture or the image's own pixels, never anything else.
TEST(LoadBmpFile, FileCutWhileLoadingKeepsWholeRows) {
    BmpFiles dir;
    constexpr int width = 64, height = 48;
    std::vector<std::uint32_t> rgb(width * height);
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<std::uint32_t>(i * 0x010203u) & 0xFFFFFF;
    const auto bytes = bmp_test::bmp24(width, height, rgb);
    const std::string name = dir.write("background.bmp", bytes);

    std::atomic<bool> stop{false};
    std::thread writer([&] {
        const int fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return;
        std::mt19937 random(12345);
        std::uniform_int_distribution<std::size_t> length(0, bytes.size());
        std::uniform_int_distribution<int> pause_us(0, 30);
        while (!stop) {
            if (::pwrite(fd, bytes.data(), bytes.size(), 0) < 0) break;
            std::this_thread::sleep_for(std::chrono::microseconds(pause_us(random)));
            if (::ftruncate(fd, static_cast<off_t>(length(random))) != 0) break;
            std::this_thread::sleep_for(std::chrono::microseconds(pause_us(random)));
        }
        ::close(fd);
    });

    int whole = 0, cut = 0;
    std::string fault;
    for (int i = 0; i < 5000 && fault.empty(); ++i) {
        gfx::Image image = filled(width, height, fill);
        const LoadResult result = load_bmp_file(name.c_str(), &image);
        if (result == LoadResult::ok) ++whole;
        if (result == LoadResult::bad_bitmap) ++cut;
        if (result != LoadResult::ok && result != LoadResult::bad_bitmap) {
            fault = "result " + std::to_string(static_cast<int>(result));
        }
        for (int y = 0; y < height && fault.empty(); ++y) {
            const bool untouched = image.at(0, y) == fill;
            for (int x = 0; x < width; ++x) {
                const gfx::Pixel got = image.at(x, y);
                const std::uint32_t stored = rgb[static_cast<std::size_t>(y * width + x)];
                if (untouched ? got != fill : !from_file_or_zeroed(got, stored)) {
                    fault = "row " + std::to_string(y) + " neither the picture's nor untouched";
                    break;
                }
            }
            if (result == LoadResult::ok && untouched)
                fault = "ok but row " + std::to_string(y) + " untouched";
        }
    }
    stop = true;
    writer.join();
    EXPECT_EQ(fault, "");
    // The race really happened both ways: loads of the whole file and of a cut one.
    EXPECT_GT(whole, 0);
    EXPECT_GT(cut, 0);
}

}  // namespace
}  // namespace gfx_test
