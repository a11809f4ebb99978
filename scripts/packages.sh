# Debian packages, by what needs them. Sourced by the other scripts.
# shellcheck disable=SC2034
# The X11 window backend speaks Xlib with MIT-SHM (Xext) and RandR; the Wayland one speaks
# libwayland-client (its protocols generated from wayland-protocols), reads the compositor's
# keymap with xkbcommon and draws a title bar with libdecor where the compositor draws none.
build_packages=(g++ cmake ninja-build pkg-config libx11-dev libxext-dev libxrandr-dev
    libwayland-dev wayland-protocols libxkbcommon-dev libdecor-0-dev)
test_packages=(libgtest-dev libbenchmark-dev clang-format xvfb xauth libxtst-dev)
# The sanitizer build is clang's, so that every compiler the project names builds all of it.
test_packages+=(clang libclang-rt-14-dev)
# The benchmarks compare the program with a plain SDL2 loop, and the blits with SDL's.
test_packages+=(libsdl2-dev)
# The keyboard layout tests switch layouts and options with setxkbmap, and move keys with
# xmodmap; the desktop scale tests set Xft.dpi in the X server's resources with xrdb.
test_packages+=(x11-xkb-utils x11-xserver-utils)
# Install tests: the desktop entry's check, building and inspecting the .deb, decoding PNG.
test_packages+=(desktop-file-utils dpkg-dev file imagemagick)
# A real window manager and Wayland compositor, and Wayland's window decorations.
test_packages+=(icewm weston libdecor-0-plugin-1-cairo)
# The window manager Wine's windows run under in the Wine tests: it gives a new window the focus,
# as Wine expects (icewm keeps it on its own task bar).
test_packages+=(openbox)
# A tiling Wayland compositor run headless, typing through its virtual keyboard and grabbing
# its output.
test_packages+=(sway wtype grim)
# The tests read the cursor a window shows through XFixes.
test_packages+=(libxfixes-dev)
# The Windows build: the posix-threads mingw-w64 compiler (std::thread), a 64-bit Wine for the
# tests, makensis for the installer; the package tests are a python3 script.
windows_packages=(g++-mingw-w64-x86-64-posix wine wine64 nsis python3)
# The web page: Debian's Emscripten builds it (its library cache ships prebuilt, so nothing is
# downloaded or compiled on first use; it brings Node, which runs the test programs), and
# headless Chromium runs the page in the browser tests and the page's measurements.
web_packages=(emscripten chromium)
