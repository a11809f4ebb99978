# What `cmake --install` and `cpack` give on Windows, in two components:
#   runtime     - unicorn.exe with its three bitmaps beside it, the licence and a read-me, all
#                 in one folder: the program reads its art from the folder it is started in,
#                 and Explorer starts a double-clicked exe in its own folder
#   development - the graphics facility's headers, static libraries and CMake package, for
#                 programs built with mingw-w64 (cmake --install <build> --component development
#                 --prefix <folder>)
# The ZIP and the NSIS installer hold the runtime component only.

install(TARGETS unicorn RUNTIME DESTINATION . COMPONENT runtime)
install(FILES
        ${PROJECT_SOURCE_DIR}/assets/background.bmp
        ${PROJECT_SOURCE_DIR}/assets/unicorn1.bmp
        ${PROJECT_SOURCE_DIR}/assets/unicorn2.bmp
    DESTINATION . COMPONENT runtime)

# Texts with Windows line ends and a .txt name, so that a double-click opens them in Notepad.
set(unicorn_windows_texts ${PROJECT_BINARY_DIR}/install/windows)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${unicorn_windows_texts}/LICENSE.txt
    @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/windows/README.txt.in ${unicorn_windows_texts}/README.txt
    @ONLY NEWLINE_STYLE CRLF)
install(FILES ${unicorn_windows_texts}/LICENSE.txt ${unicorn_windows_texts}/README.txt
    DESTINATION . COMPONENT runtime)

include(${PROJECT_SOURCE_DIR}/cmake/install_library.cmake)

# `cpack` in the build folder: unicorn-<version>-win64.zip, whose one top folder holds the
# runtime files, and unicorn-<version>-win64.exe, an installer made with makensis.
set(CPACK_PACKAGE_NAME unicorn)
set(CPACK_PACKAGE_VENDOR "the unicorn authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "a unicorn galloping over a scrolling meadow")
set(CPACK_RESOURCE_FILE_LICENSE ${unicorn_windows_texts}/LICENSE.txt)
set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_STRIP_FILES ON)
# The NSIS lines below hold backslashes and dollars that must reach makensis as written.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};runtime;/")

# The installer: C:\Program Files\Unicorn (the 64-bit folder, not Program Files (x86)), a
# Start-menu folder Unicorn, an uninstaller registered with Windows' list of programs.
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
# A 64-bit installer, like the program: it runs wherever the program does, and under a 64-bit
# Wine without its 32-bit half.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Unicorn)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Unicorn)
set(CPACK_NSIS_DISPLAY_NAME Unicorn)
set(CPACK_NSIS_PACKAGE_NAME Unicorn)
set(CPACK_NSIS_INSTALLED_ICON_NAME unicorn.exe)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
# The shortcut is written here rather than through CPACK_PACKAGE_EXECUTABLES so that its
# working folder ("Start in") is certain: CreateShortCut takes the current output folder, and
# the program finds its art only when started in the install folder.
set(CPACK_NSIS_CREATE_ICONS_EXTRA [[
  SetOutPath "$INSTDIR"
  CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\Unicorn.lnk" "$INSTDIR\unicorn.exe"
]])
set(CPACK_NSIS_DELETE_ICONS_EXTRA [[
  Delete "$SMPROGRAMS\$MUI_TEMP\Unicorn.lnk"
]])

include(CPack)
