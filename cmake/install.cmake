# What `cmake --install` puts under a prefix, in two components:
#   runtime     - the program, its three bitmaps, its desktop entry and icons, the licence
#   development - the graphics facility's headers and static libraries, a CMake package
#                 (find_package(unicorn_gfx CONFIG) gives unicorn::gfx) and a pkg-config file
#                 (unicorn-gfx)
# The Debian package holds the runtime component only (cmake/packaging.cmake).
include(GNUInstallDirs)

# The program, and the art it reads from its working directory.
install(TARGETS unicorn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
install(FILES
        ${PROJECT_SOURCE_DIR}/assets/background.bmp
        ${PROJECT_SOURCE_DIR}/assets/unicorn1.bmp
        ${PROJECT_SOURCE_DIR}/assets/unicorn2.bmp
    DESTINATION ${CMAKE_INSTALL_DATADIR}/unicorn COMPONENT runtime)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/icons/
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons COMPONENT runtime)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
    DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright COMPONENT runtime)

# The desktop entry names the installed program and starts it in the art folder, so it is
# written when the prefix is known: at install time, not at configure time (`--prefix` may
# differ from CMAKE_INSTALL_PREFIX).
install(CODE "
    set(unicorn_desktop_template \"${PROJECT_SOURCE_DIR}/cmake/unicorn.desktop.in\")
    set(unicorn_desktop_staging \"${PROJECT_BINARY_DIR}/install/desktop\")
    set(unicorn_bindir \"${CMAKE_INSTALL_BINDIR}\")
    set(unicorn_datadir \"${CMAKE_INSTALL_DATADIR}\")
" COMPONENT runtime)
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/write_desktop_entry.cmake COMPONENT runtime)

# The facility as a library, as on every platform, and for pkg-config.
include(${PROJECT_SOURCE_DIR}/cmake/install_library.cmake)
include(${PROJECT_SOURCE_DIR}/cmake/install_pkg_config.cmake)
