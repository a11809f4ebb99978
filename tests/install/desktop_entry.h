#pragma once

// Reads a desktop entry the way a launcher does: the keys of its [Desktop Entry] group with
// string escapes undone, and Exec split into a program and its arguments by the quoting rules
// freedesktop.org gives desktop entries.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace install_test {

// Key -> value (unescaped) of the [Desktop Entry] group; nullopt when the file cannot be read
// or has no such group.
std::optional<std::map<std::string, std::string>> read_desktop_entry(
    const std::filesystem::path& file);

// An Exec value (already unescaped as a string) as an argument list; nullopt for an unclosed
// quote or a field code (%f and the like), which this entry should not have.
std::optional<std::vector<std::string>> split_exec(std::string_view exec);

}  // namespace install_test
