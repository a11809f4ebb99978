#pragma once

#include <string>
#include <string_view>

namespace gfx {

// The window's title for an executable at `path` (as GetModuleFileNameW gives it): the file
// name after the last backslash or slash, cut at the last dot. A name whose only dot leads it
// (".exe") has no extension and is kept whole, so the title is never empty for a non-empty
// name.
std::wstring title_from_module_path(std::wstring_view path);

}  // namespace gfx
