# The development component, the same on every platform: the graphics facility's headers and
# static libraries under include/ and lib/, and a CMake package (find_package(unicorn_gfx CONFIG)
# gives unicorn::gfx).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The facility as a library. Targets keep their build names inside this project and are
# exported as unicorn::gfx, unicorn::gfx_core, unicorn::gfx_os, unicorn::gfx_bmp and
# unicorn::gfx_keys.
set(unicorn_gfx_libraries
    unicorn_gfx unicorn_gfx_core unicorn_gfx_os unicorn_gfx_bmp unicorn_gfx_keys)
# The Windows window's key tables, which the facility links there.
if(TARGET unicorn_gfx_win32_keys)
    list(APPEND unicorn_gfx_libraries unicorn_gfx_win32_keys)
endif()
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
