# The program as a web page: our unicorn.html with the program's script and wasm, and the three
# pictures beside them, all in one folder that any static host can serve as it is
# (build/web/page).
set(page_dir ${CMAKE_BINARY_DIR}/page)
set_target_properties(unicorn PROPERTIES
    SUFFIX .js
    RUNTIME_OUTPUT_DIRECTORY ${page_dir})
target_link_options(unicorn PRIVATE
    -sENVIRONMENT=web
    # main returns when Escape is read: the runtime then ends, which tells the page (onExit)
    # and lets the facility close its screen.
    -sEXIT_RUNTIME=1
    # The program's files are the page's own (gfx/os/web/page_files.h): Emscripten's file
    # system, 50 KB of script, would only delay the first frame.
    -sFILESYSTEM=0
    # A few images allocated at start and nothing after: Emscripten's small allocator is
    # enough, and 6 KB less wasm to fetch and compile before the first frame.
    -sMALLOC=emmalloc
    # The loop reaches its sleep through direct calls only, so Asyncify need not make every
    # indirect call ready to unwind (a fifth of the wasm).
    -sASYNCIFY_IGNORE_INDIRECT=1
    --pre-js ${CMAKE_CURRENT_LIST_DIR}/page.js)
set_property(TARGET unicorn APPEND PROPERTY LINK_DEPENDS
    ${CMAKE_CURRENT_LIST_DIR}/page.js ${CMAKE_CURRENT_LIST_DIR}/unicorn.html)
foreach(file ${CMAKE_CURRENT_LIST_DIR}/unicorn.html ${PROJECT_SOURCE_DIR}/assets/background.bmp
        ${PROJECT_SOURCE_DIR}/assets/unicorn1.bmp ${PROJECT_SOURCE_DIR}/assets/unicorn2.bmp)
    add_custom_command(TARGET unicorn POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} ${page_dir}
        VERBATIM)
endforeach()
