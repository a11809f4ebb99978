// Another program's ShowWindow on a window found by its title, as a tool that maximises or
// tiles windows calls it, for the tests that run the program under Wine:
//   show_window <title> maximize|restore
// Ends with 0 once Windows has taken the command, 2 for a wrong command line, 3 when no window
// has that title.

#include <windows.h>

#include <cstring>

int main(int argc, char** argv) {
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
