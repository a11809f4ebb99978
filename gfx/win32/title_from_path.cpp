/*
 * Turns a module path into a window title: C:\bin\game.exe gives "game", while C:\bin\.exe stays
 * ".exe" because a dot at position 0 is not cut.
 */
#include "gfx/win32/title_from_path.h"

namespace gfx {

std::wstring title_from_module_path(std::wstring_view path) {
    const std::size_t separator = path.find_last_of(L"\\/");
    std::wstring_view name =
        separator == std::wstring_view::npos ? path : path.substr(separator + 1);
    const std::size_t dot = name.rfind(L'.');
    if (dot != std::wstring_view::npos && dot > 0) name = name.substr(0, dot);
    return std::wstring(name);
}

}  // namespace gfx
