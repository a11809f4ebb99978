#pragma once

// What a test reads from a Windows shell link (.lnk), the kind of file a Start-menu entry is:
// the path of the program it starts and the folder it starts it in. The bytes come from an
// installer under test, so every read is checked against the end.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace e2e {

struct ShellLink {
    std::string target;          // the local path the link points to; "" when it names none
    std::string working_folder;  // "" when it names none
};

// nullopt when the bytes are not a whole shell link.
std::optional<ShellLink> read_shell_link(std::span<const std::uint8_t> bytes);

// Where a Windows path of a Wine prefix's drives ("C:\Program Files\x") lies on this machine;
// empty for a path without a drive letter.
std::filesystem::path in_prefix(const std::filesystem::path& prefix, const std::string& path);

}  // namespace e2e
