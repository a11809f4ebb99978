# Debian packages, by what needs them. Sourced by the other scripts.
# shellcheck disable=SC2034
# The X11 window backend speaks Xlib with MIT-SHM (Xext) and RandR; the Wayland one is SDL2
# beside libwayland-client.
build_packages=(g++ cmake ninja-build pkg-config libsdl2-dev libx11-dev libxext-dev libxrandr-dev
    libwayland-dev)
test_packages=(libgtest-dev libbenchmark-dev clang-format xvfb xauth libxtst-dev)
# The keyboard layout test switches layouts with setxkbmap.
test_packages+=(x11-xkb-utils)
# Install tests: the desktop entry's check, building and inspecting the .deb, decoding PNG.
test_packages+=(desktop-file-utils dpkg-dev file imagemagick)
# A real window manager and Wayland compositor, and Wayland's window decorations.
test_packages+=(icewm weston libdecor-0-plugin-1-cairo)
# The tests read the cursor a window shows through XFixes.
test_packages+=(libxfixes-dev)
