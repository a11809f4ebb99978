// Reading a Start-menu shortcut: links built here field by field, whole and damaged.

#include "tests/e2e/windows/shell_link.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian: the low byte first.
void put_u16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put_u32(Bytes& b, std::uint32_t v) {
    // The low half, then the high half, gives a little-endian u32.
    put_u16(b, v & 0xFFFF);
    put_u16(b, v >> 16);
}
// Overwrites four bytes that are already present; `at + 4` must not pass the end of `b`.
void put_at_u32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A link as an installer writes one: an item id list, link info with the local path, then the
// name, working folder and arguments as counted strings, UTF-16 unless `ansi`.
struct Parts {
    // 36 characters; the damaged-link offsets count on this length.
    std::string target = "C:\\Program Files\\Unicorn\\unicorn.exe";
    std::string working_folder = "C:\\Program Files\\Unicorn";
    // Writes single-byte strings and leaves flag 0x80 clear.
    bool ansi = false;
    // Without link info, flag 0x02 is clear and the reader leaves the target "".
    bool link_info = true;
};

Bytes link_bytes(const Parts& p) {
    // The relative path (0x08) and the icon (0x40) are absent, so exactly three counted strings
    // follow.
    const std::uint32_t flags = 0x01                        // item id list
                                | (p.link_info ? 0x02 : 0)  // link info
                                | 0x04                      // name
                                | 0x10                      // working folder
                                | 0x20                      // arguments
                                | (p.ansi ? 0 : 0x80);      // strings in UTF-16
    Bytes b;
    put_u32(b, 76);      // header size
    // Pads bytes 4 to 19 with 0x11, so that the flags land at offset 20.
    b.resize(20, 0x11);  // class id (not read)
    put_u32(b, flags);   // at 20
    b.resize(76, 0);     // attributes, times, file size, icon, show command, hot key, reserved
    // The item id list sits at 76: a count of 3, then 3 bytes. So link info starts at 81.
    put_u16(b, 3);       // item id list: 3 bytes
    b.insert(b.end(), {0xAA, 0xBB, 0xCC});
    if (p.link_info) {
        // Link info is seven u32s (28 bytes), then the target and its zero. The size is patched
        // afterwards; by default it is 28 + 36 + 1 = 65.
        const std::size_t start = b.size();
        put_u32(b, 0);   // size, set below
        put_u32(b, 28);  // header size
        put_u32(b, 1);   // flags: a volume and local path
        put_u32(b, 0);   // volume offset (not read)
        put_u32(b, 28);  // local path offset
        put_u32(b, 0);   // network offset
        put_u32(b, static_cast<std::uint32_t>(28 + p.target.size()));  // suffix offset: the 0
        b.insert(b.end(), p.target.begin(), p.target.end());
        b.push_back(0);
        put_at_u32(b, start, static_cast<std::uint32_t>(b.size() - start));
    }
    // The name, the working folder and empty arguments, in flag order. Widening each char with a
    // zero high byte gives correct UTF-16 only for ASCII text.
    for (const std::string& text : {std::string("Unicorn"), p.working_folder, std::string()}) {
        // The count is in characters, not bytes, in both encodings.
        put_u16(b, static_cast<std::uint32_t>(text.size()));
        for (const char c : text) {
            b.push_back(static_cast<std::uint8_t>(c));
            if (!p.ansi) b.push_back(0);
        }
    }
    return b;
}

struct Whole {
    const char* name;
    Parts parts;
    const char* target;
    const char* working_folder;
};

class WholeLinks : public ::testing::TestWithParam<Whole> {};

TEST_P(WholeLinks, GiveTheTargetAndWorkingFolder) {
    const Bytes bytes = link_bytes(GetParam().parts);
    const auto link = e2e::read_shell_link(bytes);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->target, GetParam().target);
    EXPECT_EQ(link->working_folder, GetParam().working_folder);
}

INSTANTIATE_TEST_SUITE_P(
    , WholeLinks,
    ::testing::Values(
        Whole{"Utf16", {}, "C:\\Program Files\\Unicorn\\unicorn.exe", "C:\\Program Files\\Unicorn"},
        Whole{"Ansi",
              {.ansi = true},
              "C:\\Program Files\\Unicorn\\unicorn.exe",
              "C:\\Program Files\\Unicorn"},
        Whole{"NoLinkInfo", {.link_info = false}, "", "C:\\Program Files\\Unicorn"},
        Whole{"EmptyWorkingFolder",
              {.working_folder = ""},
              "C:\\Program Files\\Unicorn\\unicorn.exe",
              ""}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

struct Damage {
    const char* name;
    std::function<void(Bytes&)> spoil;
};

class DamagedLinks : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedLinks, AreRefused) {
    Bytes bytes = link_bytes({});
    GetParam().spoil(bytes);
    // Every kind of damage must make the reader return nullopt, never a partial link.
    EXPECT_FALSE(e2e::read_shell_link(bytes));
}

// Offsets: the header is 76 bytes, the item id list 2 + 3, so link info starts at 81.
INSTANTIATE_TEST_SUITE_P(
    , DamagedLinks,
    ::testing::Values(Damage{"Empty", [](Bytes& b) { b.clear(); }},
                      Damage{"HeaderSizeWrong", [](Bytes& b) { b[0] = 75; }},
                      Damage{"CutInTheHeader", [](Bytes& b) { b.resize(60); }},
                      Damage{"ItemListPastTheEnd", [](Bytes& b) { b[76] = 0xFF, b[77] = 0xFF; }},
                      Damage{"LinkInfoPastTheEnd", [](Bytes& b) { put_at_u32(b, 81, 0x7FFFFFFF); }},
                      Damage{"LinkInfoTooSmall", [](Bytes& b) { put_at_u32(b, 81, 8); }},
                      Damage{"LocalPathOutsideLinkInfo",
                             [](Bytes& b) { put_at_u32(b, 81 + 16, 0xFFFFFFF0); }},
                      Damage{"LocalPathNotEnded",
                             [](Bytes& b) {
                                 const std::size_t end = 81 + 28 + 36;  // the target's zero
                                 // With that zero overwritten, no zero comes before the end of
                                 // link info, so `c_string` fails.
                                 b[end] = 'x';
                             }},
                      Damage{"CutInAString", [](Bytes& b) { b.resize(b.size() - 3); }},
                      Damage{"StringCountPastTheEnd",
                             [](Bytes& b) {
                                 const std::size_t last = b.size() - 2;  // the arguments' count
                                 // The arguments are empty, so the last two bytes are their count.
                                 // 0xFF asks for 255 UTF-16 units after the end.
                                 b[last] = 0xFF;
                             }}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

struct Mapping {
    const char* name;
    const char* windows_path;
    // Relative to the prefix "/p"; "" means `in_prefix` must return an empty path.
    const char* expected;  // under the prefix; "" for none
};

class PrefixPaths : public ::testing::TestWithParam<Mapping> {};

TEST_P(PrefixPaths, LeadThroughTheDriveLink) {
    const std::filesystem::path prefix = "/p";
    const std::filesystem::path got = e2e::in_prefix(prefix, GetParam().windows_path);
    const std::string expected = GetParam().expected;
    // An empty expectation compares with a default path, not with the prefix itself.
    EXPECT_EQ(got, expected.empty() ? std::filesystem::path() : prefix / expected);
}

// The drive letter is lower-cased, the empty part after a trailing backslash is dropped, and a
// drive root gives just the drive link. Text without a letter and colon first gives nothing.
INSTANTIATE_TEST_SUITE_P(, PrefixPaths,
                         ::testing::Values(Mapping{"Folder", "C:\\Program Files\\Unicorn",
                                                   "dosdevices/c:/Program Files/Unicorn"},
                                           Mapping{"TrailingBackslash",
                                                   "C:\\Program Files\\Unicorn\\",
                                                   "dosdevices/c:/Program Files/Unicorn"},
                                           Mapping{"OtherDrive", "d:\\x", "dosdevices/d:/x"},
                                           Mapping{"DriveRoot", "Z:\\", "dosdevices/z:"},
                                           Mapping{"NoDrive", "\\Program Files", ""},
                                           Mapping{"Relative", "Unicorn", ""},
                                           Mapping{"Empty", "", ""}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
