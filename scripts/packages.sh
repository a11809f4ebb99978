# Debian packages, by what needs them. Sourced by the other scripts.
# shellcheck disable=SC2034
# The window backend calls Xlib and libwayland-client itself, beside SDL2.
build_packages=(g++ cmake ninja-build pkg-config libsdl2-dev libx11-dev libwayland-dev)
test_packages=(libgtest-dev libbenchmark-dev clang-format xvfb xauth libxtst-dev)
# Install tests: the desktop entry's check, building and inspecting the .deb, decoding PNG.
test_packages+=(desktop-file-utils dpkg-dev file imagemagick)
# A real window manager and Wayland compositor, and Wayland's window decorations.
test_packages+=(icewm weston libdecor-0-plugin-1-cairo)
# The tests read the cursor a window shows through XFixes.
test_packages+=(libxfixes-dev)
