# What `cmake --install` puts under a prefix, in two components:
#   runtime     - the program, its three bitmaps, its desktop entry and icons, the licence
#   development - the graphics facility's headers and static libraries, and a CMake package
#                 (find_package(unicorn_gfx CONFIG) gives unicorn::gfx)
# The Debian package holds the runtime component only (cmake/packaging.cmake).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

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

# The facility as a library. Targets keep their build names inside this project and are
# exported as unicorn::gfx, unicorn::gfx_core, unicorn::gfx_os, unicorn::gfx_bmp and
# unicorn::gfx_keys.
set(unicorn_gfx_libraries
    unicorn_gfx unicorn_gfx_core unicorn_gfx_os unicorn_gfx_bmp unicorn_gfx_keys)
foreach(target IN LISTS unicorn_gfx_libraries)
    string(REPLACE "unicorn_" "" export_name ${target})
    set_target_properties(${target} PROPERTIES EXPORT_NAME ${export_name})
endforeach()
if(UNICORN_SANITIZE)
    # Objects built with the sanitizers need their runtime in whatever program links them.
    target_link_options(unicorn_gfx_core INTERFACE
        $<INSTALL_INTERFACE:-fsanitize=address,undefined>)
endif()

set(unicorn_gfx_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/unicorn_gfx)
install(TARGETS ${unicorn_gfx_libraries} EXPORT unicorn_gfx_targets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
    FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/unicorn COMPONENT development)
install(EXPORT unicorn_gfx_targets NAMESPACE unicorn:: FILE unicorn_gfxTargets.cmake
    DESTINATION ${unicorn_gfx_cmake_dir} COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/unicorn_gfxConfig.cmake.in
    ${PROJECT_BINARY_DIR}/install/unicorn_gfxConfig.cmake
    INSTALL_DESTINATION ${unicorn_gfx_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/install/unicorn_gfxConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES
        ${PROJECT_BINARY_DIR}/install/unicorn_gfxConfig.cmake
        ${PROJECT_BINARY_DIR}/install/unicorn_gfxConfigVersion.cmake
    DESTINATION ${unicorn_gfx_cmake_dir} COMPONENT development)
