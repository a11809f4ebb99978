# Writes the page with the program's script inside it: the page source's line
# `<script src="unicorn.js"></script>` becomes the script itself, so that the browser asks the
# host for one file fewer and runs the script as it parses the page, before the wasm has come.
#
#   cmake -DPAGE=unicorn.html -DSCRIPT=unicorn.js -DOUTPUT=page/unicorn.html -P inline_script.cmake
file(READ ${PAGE} page)
file(READ ${SCRIPT} script)

set(placeholder "<script src=\"unicorn.js\"></script>")
string(FIND "${page}" "${placeholder}" at)
string(FIND "${page}" "${placeholder}" last_at REVERSE)
if(at EQUAL -1 OR NOT at EQUAL last_at)
    message(FATAL_ERROR "${PAGE}: no single line `${placeholder}` to put the script in")
endif()

# Inside a <script> element these would end it early or change how the parser reads the rest.
string(TOLOWER "${script}" lower_script)
foreach(breaker "</script" "<!--" "<script")
    string(FIND "${lower_script}" "${breaker}" found)
    if(NOT found EQUAL -1)
        message(FATAL_ERROR "${SCRIPT} holds `${breaker}`: it cannot be put inside the page")
    endif()
endforeach()

string(REPLACE "${placeholder}" "<script>${script}</script>" page "${page}")
file(WRITE ${OUTPUT}.part "${page}")
file(RENAME ${OUTPUT}.part ${OUTPUT})
