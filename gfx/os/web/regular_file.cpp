#include "gfx/os/regular_file.h"

#include <emscripten.h>

#include <algorithm>

namespace gfx {
namespace {

// A page's files are the ones the page fetched from its own folder before the program started,
// held by its script (Module.pageFiles, name -> bytes; see app/web/page.js). A page cannot wait
// for its host while the program runs (only a synchronous request could, which browsers
// discourage on the page's only thread), and a program reads its files at start, by names the
// page knows. Emscripten's file system is not needed for that, and leaving it out of the page
// takes 50 KB off its script.

// Open files are slots in a list of the script's, each the bytes of one file as it was when
// opened; a slot is emptied on close and used again. On a page the files are the page's; where
// the program runs without one (Node, which runs the tests), they are those of Emscripten's
// file system, if the program has one: regular files only, as elsewhere.
EM_JS(int, open_page_file, (const char* name), {
    var key = UTF8ToString(name);
    var files = Module['pageFiles'];
    var bytes;
    if (files) {
        if (!Object.prototype.hasOwnProperty.call(files, key)) return -1;
        bytes = files[key];
    } else if (typeof FS != 'undefined') {
        try {
            if (!FS.isFile(FS.stat(key).mode)) return -1;
            bytes = FS.readFile(key);
        } catch (e) {
            return -1;
        }
    } else {
        return -1;
    }
    var open = Module['openPageFiles'] = Module['openPageFiles'] || [];
    var slot = open.indexOf(null);
    if (slot < 0) slot = open.push(null) - 1;
    open[slot] = bytes;
    return slot;
});

EM_JS(double, page_file_size, (int slot), { return Module['openPageFiles'][slot].length; });

EM_JS(void, read_page_file, (int slot, double offset, void* out, int count),
      { HEAPU8.set(Module['openPageFiles'][slot].subarray(offset, offset + count), out); });

EM_JS(void, close_page_file, (int slot), { Module['openPageFiles'][slot] = null; });

}  // namespace

std::optional<RegularFile> RegularFile::open(const char* file_name) {
    if (file_name == nullptr) return std::nullopt;
    const int slot = open_page_file(file_name);
    if (slot < 0) return std::nullopt;
    return RegularFile(slot, static_cast<std::uint64_t>(page_file_size(slot)));
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : handle_(other.handle_), size_(other.size_), failed_(other.failed_) {
    other.handle_ = -1;
}

RegularFile::~RegularFile() {
    if (handle_ >= 0) close_page_file(static_cast<int>(handle_));
}

std::size_t RegularFile::read_at(std::uint64_t offset, std::span<std::uint8_t> out) {
    if (offset >= size_) return 0;
    // A page file's bytes are all in memory: a read stops only at the end. Both sizes are
    // below 2^32 here (wasm32 memory), so the count fits an int and the offset a double.
    const std::uint64_t left = size_ - offset;
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(left, out.size()));
    read_page_file(static_cast<int>(handle_), static_cast<double>(offset), out.data(),
                   static_cast<int>(count));
    return count;
}

}  // namespace gfx
