#pragma once

#include <string>
#include <string_view>

namespace gfx {

// The window's title for an executable at `path`: its file name (after the last of
// `separators`) without the extension (cut at the last dot). A name whose only dot leads it,
// such as ".hidden", has no extension and is kept whole, so the title is never empty for a
// non-empty name.
template <typename Char>
std::basic_string<Char> title_from_path(std::basic_string_view<Char> path,
                                        std::basic_string_view<Char> separators) {
    const std::size_t separator = path.find_last_of(separators);
    std::basic_string_view<Char> name =
        separator == std::basic_string_view<Char>::npos ? path : path.substr(separator + 1);
    const std::size_t dot = name.rfind(Char('.'));
    if (dot != std::basic_string_view<Char>::npos && dot > 0) name = name.substr(0, dot);
    return std::basic_string<Char>(name);
}

// A POSIX path: names are separated by '/' alone.
inline std::string window_title_from_path(std::string_view path) {
    return title_from_path(path, std::string_view("/"));
}

// A Windows path (as GetModuleFileNameW gives it): '\' or '/'.
inline std::wstring title_from_module_path(std::wstring_view path) {
    return title_from_path(path, std::wstring_view(L"\\/"));
}

}  // namespace gfx
