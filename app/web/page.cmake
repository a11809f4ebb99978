# The program as a web page: our unicorn.html with the program's script inside it, its wasm and
# the three pictures beside it, all in one folder that any static host can serve as it is
# (build/web/page, the target's UNICORN_PAGE_DIR). The linker's script and wasm are made beside
# the other build files; the page is put together from them.
set(page_dir ${CMAKE_BINARY_DIR}/page)
set_target_properties(unicorn PROPERTIES
    SUFFIX .js
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/web
    UNICORN_PAGE_DIR ${page_dir})
target_link_options(unicorn PRIVATE
    -sENVIRONMENT=web
    # main returns when Escape is read: the runtime then ends, which tells the page (onExit)
    # and lets the facility close its screen.
    -sEXIT_RUNTIME=1
    # The program's files are the page's own (gfx/os/web/regular_file.cpp): Emscripten's file
    # system, 50 KB of script, would only delay the first frame.
    -sFILESYSTEM=0
    # A few images allocated at start and nothing after: Emscripten's small allocator is
    # enough, and 6 KB less wasm to fetch and compile before the first frame.
    -sMALLOC=emmalloc
    # The loop reaches its sleep through direct calls only, so Asyncify need not make every
    # indirect call ready to unwind (a fifth of the wasm).
    -sASYNCIFY_IGNORE_INDIRECT=1
    # The page hands the runtime only these (page.js): the code that would read the others
    # is left out of the script the page parses before it can start.
    -sINCOMING_MODULE_JS_API=[instantiateWasm,preRun,onExit]
    -sSUPPORT_ERRNO=0
    --pre-js ${CMAKE_CURRENT_LIST_DIR}/page.js)
set_property(TARGET unicorn APPEND PROPERTY LINK_DEPENDS
    ${CMAKE_CURRENT_LIST_DIR}/page.js ${CMAKE_CURRENT_LIST_DIR}/unicorn.html
    ${CMAKE_CURRENT_LIST_DIR}/inline_script.cmake)
add_custom_command(TARGET unicorn POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${page_dir}
    COMMAND ${CMAKE_COMMAND} -DPAGE=${CMAKE_CURRENT_LIST_DIR}/unicorn.html
        -DSCRIPT=$<TARGET_FILE:unicorn> -DOUTPUT=${page_dir}/unicorn.html
        -P ${CMAKE_CURRENT_LIST_DIR}/inline_script.cmake
    VERBATIM)
foreach(file $<TARGET_FILE_DIR:unicorn>/unicorn.wasm ${PROJECT_SOURCE_DIR}/assets/background.bmp
        ${PROJECT_SOURCE_DIR}/assets/unicorn1.bmp ${PROJECT_SOURCE_DIR}/assets/unicorn2.bmp)
    add_custom_command(TARGET unicorn POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} ${page_dir}
        VERBATIM)
endforeach()
