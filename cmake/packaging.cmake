# `cpack -G DEB` in a build folder: a Debian package of the runtime component (the program, its
# art, desktop entry, icons and licence) installed under /usr.
set(CPACK_PACKAGE_NAME unicorn)
set(CPACK_PACKAGE_VENDOR "the unicorn authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "a unicorn galloping over a scrolling meadow")
set(CPACK_PACKAGE_DESCRIPTION
    "A small desktop animation: a 240x160 window where a two-frame unicorn gallops over a \
meadow that scrolls without end. The arrow keys steer it; Escape ends it. Without a display \
it runs in the terminal, which supplies the keys. MIT licence.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)

# Only the runtime component; the library and headers are for `cmake --install`.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};runtime;/")
# Install under DESTDIR with the prefix /usr, so the desktop entry written at install time
# names /usr/bin/unicorn and /usr/share/unicorn, not the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "the unicorn authors")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# dpkg-shlibdeps works out the libraries every run needs: the C library (and the C++ runtime
# and libgcc where the program does not carry them).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window systems' libraries are loaded when their window is tried, and the program runs in
# the terminal without them: recommended, not required. Each version is the first with every
# function the window loads from it (the libraries' symbols files: XSetIOErrorExitHandler,
# XRRGetMonitors, wl_proxy_marshal_flags).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "libx11-6 (>= 2:1.7.0), libxext6, libxrandr2 (>= 2:1.5.0), libwayland-client0 (>= 1.20.0), \
libxkbcommon0 (>= 0.5.0), libdecor-0-0 (>= 0.1.0)")

include(CPack)
