# Strict warnings for our own targets only: PRIVATE, so nothing leaks to consumers. The C++-only
# ones are left out of C sources, where gcc would warn about the flags themselves.
function(unicorn_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
        "$<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor;-Wold-style-cast;-Woverloaded-virtual>"
        -Wcast-align -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough
        -Werror)
endfunction()
