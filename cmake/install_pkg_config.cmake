# A pkg-config file beside the CMake package, for builds without CMake:
#   pkg-config --cflags --libs unicorn-gfx
# It names the facility's static libraries in link order and what they need from the system;
# the window systems' libraries are not among it, since the facility loads them at run time.
# Its prefix is found from where the file itself lies, so it is right under any --prefix.
include(GNUInstallDirs)

set(unicorn_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH unicorn_pc_prefix_from_pc_dir /prefix/${unicorn_pc_dir} /prefix)
string(REGEX REPLACE "/$" "" unicorn_pc_prefix_from_pc_dir "${unicorn_pc_prefix_from_pc_dir}")
set(unicorn_pc_system_libs -pthread)
if(NOT UNICORN_DLOPEN_IN_LIBC)
    foreach(library IN LISTS CMAKE_DL_LIBS)
        string(APPEND unicorn_pc_system_libs " -l${library}")
    endforeach()
endif()
if(UNICORN_SANITIZE)
    # Objects built with the sanitizers need their runtime in whatever program links them.
    string(APPEND unicorn_pc_system_libs " -fsanitize=address,undefined")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/unicorn-gfx.pc.in
    ${PROJECT_BINARY_DIR}/install/unicorn-gfx.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/install/unicorn-gfx.pc
    DESTINATION ${unicorn_pc_dir} COMPONENT development)
