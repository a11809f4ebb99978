#include "tests/e2e/windows/shell_link.h"

#include <cctype>

namespace e2e {
namespace {

// The layout, as Windows writes it:
//   header (76 bytes): size u32 = 76, class id, flags u32 at 20, ...
//   an item id list (flag bit 0): its size u16, then that many bytes
//   link info (flag bit 1): its size u32 (counting itself); flags u32 at 8, bit 0 meaning a local
//     path; the local path's offset u32 at 16, a zero-ended string from the start of link info
//   strings, each a count u16 of characters, UTF-16 when flag bit 7 is set, else bytes: the name
//     (bit 2), relative path (bit 3), working folder (bit 4), arguments (bit 5), icon (bit 6)
constexpr std::uint32_t header_size = 76;
constexpr std::uint32_t has_id_list = 1u << 0, has_link_info = 1u << 1, has_name = 1u << 2,
                        has_relative_path = 1u << 3, has_working_folder = 1u << 4,
                        is_unicode = 1u << 7;
constexpr std::uint32_t local_path_in_link_info = 1u << 0;

struct Reader {
    std::span<const std::uint8_t> bytes;

    // Each read fails (nullopt) rather than pass the end; `at` + `size` is checked as
    // `size <= length - at` so that it cannot wrap.
    bool fits(std::size_t at, std::size_t size) const {
        return at <= bytes.size() && size <= bytes.size() - at;
    }
    std::optional<std::uint32_t> u16(std::size_t at) const {
        if (!fits(at, 2)) return std::nullopt;
        return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8);
    }
    std::optional<std::uint32_t> u32(std::size_t at) const {
        if (!fits(at, 4)) return std::nullopt;
        return static_cast<std::uint32_t>(bytes[at]) |
               static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
               static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
               static_cast<std::uint32_t>(bytes[at + 3]) << 24;
    }
    // A zero-ended byte string starting at `at` and ending before `end`.
    std::optional<std::string> c_string(std::size_t at, std::size_t end) const {
        std::string text;
        for (std::size_t i = at; i < end && i < bytes.size(); ++i) {
            if (bytes[i] == 0) return text;
            text.push_back(static_cast<char>(bytes[i]));
        }
        return std::nullopt;
    }
};

void append_utf8(std::string& text, std::uint32_t unit) {
    if (unit < 0x80) {
        text.push_back(static_cast<char>(unit));
    } else if (unit < 0x800) {
        text.push_back(static_cast<char>(0xC0 | unit >> 6));
        text.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    } else {
        text.push_back(static_cast<char>(0xE0 | unit >> 12));
        text.push_back(static_cast<char>(0x80 | (unit >> 6 & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    }
}

}  // namespace

std::optional<ShellLink> read_shell_link(std::span<const std::uint8_t> bytes) {
    const Reader in{bytes};
    const auto size = in.u32(0);
    const auto flags = in.u32(20);
    if (!size || *size != header_size || !flags || !in.fits(0, header_size)) return std::nullopt;
    std::size_t at = header_size;
    if (*flags & has_id_list) {
        const auto list_size = in.u16(at);
        if (!list_size || !in.fits(at + 2, *list_size)) return std::nullopt;
        at += 2 + *list_size;
    }
    ShellLink link;
    if (*flags & has_link_info) {
        const auto info_size = in.u32(at);
        const auto info_flags = in.u32(at + 8);
        const auto path_offset = in.u32(at + 16);
        if (!info_size || !info_flags || !path_offset || *info_size < 28 ||
            !in.fits(at, *info_size))
            return std::nullopt;
        if (*info_flags & local_path_in_link_info) {
            if (*path_offset >= *info_size) return std::nullopt;
            const auto path = in.c_string(at + *path_offset, at + *info_size);
            if (!path) return std::nullopt;
            link.target = *path;
        }
        at += *info_size;
    }
    const std::size_t unit = (*flags & is_unicode) ? 2 : 1;
    for (const std::uint32_t which :
         {has_name, has_relative_path, has_working_folder, 1u << 5, 1u << 6}) {
        if (!(*flags & which)) continue;
        const auto count = in.u16(at);
        if (!count || !in.fits(at + 2, *count * unit)) return std::nullopt;
        std::string text;
        for (std::size_t i = 0; i < *count; ++i) {
            const std::size_t here = at + 2 + i * unit;
            append_utf8(text, unit == 2 ? *in.u16(here) : bytes[here]);
        }
        if (which == has_working_folder) link.working_folder = text;
        at += 2 + *count * unit;
    }
    return link;
}

std::filesystem::path in_prefix(const std::filesystem::path& prefix, const std::string& path) {
    if (path.size() < 2 || path[1] != ':' || !std::isalpha(static_cast<unsigned char>(path[0])))
        return {};
    // Wine's drives are the links in dosdevices: "c:" leads to drive_c.
    std::filesystem::path where =
        prefix / "dosdevices" /
        std::string{static_cast<char>(std::tolower(static_cast<unsigned char>(path[0]))), ':'};
    std::string rest = path.substr(2);
    std::size_t start = 0;
    while (start < rest.size()) {
        const std::size_t end = rest.find('\\', start);
        const std::string part = rest.substr(start, end - start);
        if (!part.empty()) where /= part;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return where;
}

}  // namespace e2e
