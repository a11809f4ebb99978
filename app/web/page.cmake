# The program as a web page: unicorn.html with its script and wasm, and the three pictures beside
# them, all in one folder that any static host can serve as it is (build/web/page).
set(page_dir ${CMAKE_BINARY_DIR}/page)
set_target_properties(unicorn PROPERTIES
    SUFFIX .html
    RUNTIME_OUTPUT_DIRECTORY ${page_dir})
target_link_options(unicorn PRIVATE
    -sENVIRONMENT=web
    # main returns when Escape is read: the runtime then ends, which tells the page (onExit)
    # and lets the facility close its screen.
    -sEXIT_RUNTIME=1
    # Debian's Emscripten 3.1.6 fails in its HTML minifier.
    -sMINIFY_HTML=0
    --shell-file ${CMAKE_CURRENT_LIST_DIR}/shell.html
    --pre-js ${CMAKE_CURRENT_LIST_DIR}/page.js)
set_property(TARGET unicorn APPEND PROPERTY LINK_DEPENDS
    ${CMAKE_CURRENT_LIST_DIR}/shell.html ${CMAKE_CURRENT_LIST_DIR}/page.js)
foreach(picture background.bmp unicorn1.bmp unicorn2.bmp)
    add_custom_command(TARGET unicorn POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different
            ${PROJECT_SOURCE_DIR}/assets/${picture} ${page_dir}/${picture}
        VERBATIM)
endforeach()
