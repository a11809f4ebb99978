// Another program's ShowWindow on a window found by its title, as a tool that maximises or
// tiles windows calls it, for the tests that run the program under Wine:
//   show_window <title> maximize|restore
//   show_window <title> size <width> <height>   (SetWindowPos: that outer size, at the corner)
// Ends with 0 once Windows has taken the command, 2 for a wrong command line, 3 when no window
// has that title.

#include <windows.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[2], "size") == 0) {
        const int width = std::atoi(argv[3]);
        const int height = std::atoi(argv[4]);
        if (width <= 0 || height <= 0) return 2;
        const HWND window = FindWindowA(nullptr, argv[1]);
        if (window == nullptr) return 3;
        // At the screen's corner, so that a window made larger stays on the screen.
        SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    if (argc != 3) return 2;
    int command = -1;
    if (std::strcmp(argv[2], "maximize") == 0) command = SW_MAXIMIZE;
    if (std::strcmp(argv[2], "restore") == 0) command = SW_RESTORE;
    if (command < 0) return 2;
    const HWND window = FindWindowA(nullptr, argv[1]);
    if (window == nullptr) return 3;
    ShowWindow(window, command);
    return 0;
}
