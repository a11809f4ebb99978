# Debian packages, by what needs them. Sourced by the other scripts.
# shellcheck disable=SC2034
build_packages=(g++ cmake ninja-build pkg-config libsdl2-dev)
test_packages=(libgtest-dev libbenchmark-dev clang-format xvfb xauth libx11-dev libxtst-dev)
build_packages+=(libx11-dev libwayland-dev)  # the window backend calls Xlib and libwayland-client itself
test_packages+=(icewm weston)  # a real window manager and Wayland compositor for the desktop tests
test_packages+=(libdecor-0-plugin-1-cairo)  # window decorations on Wayland, for the close-button test
