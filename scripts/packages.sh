# Debian packages, by what needs them. Sourced by the other scripts.
# shellcheck disable=SC2034
build_packages=(g++ cmake ninja-build pkg-config libsdl2-dev)
test_packages=(libgtest-dev libbenchmark-dev clang-format xvfb xauth libx11-dev libxtst-dev)
test_packages+=(libxfixes-dev)  # the tests read the cursor a window shows
