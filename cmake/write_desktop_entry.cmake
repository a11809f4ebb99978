# Runs at install time (cmake/install.cmake sets the unicorn_* variables): writes the desktop
# entry for the prefix being installed to and installs it, so DESTDIR and the install manifest
# apply as to any other file.

function(unicorn_under_prefix out dir)
    if(IS_ABSOLUTE "${dir}")
        set(${out} "${dir}" PARENT_SCOPE)
    else()
        set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
    endif()
endfunction()

# A string value in a desktop entry: backslash, newline, tab and carriage return are escaped.
function(unicorn_desktop_string out text)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\n" "\\n" text "${text}")
    string(REPLACE "\t" "\\t" text "${text}")
    string(REPLACE "\r" "\\r" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The program as Exec's one argument: quoted when it holds a reserved character, with ",
# `, $ and \ escaped inside the quotes and % doubled; then escaped as a string value.
function(unicorn_desktop_exec out program)
    string(REPLACE "%" "%%" program "${program}")
    if(program MATCHES "[] \t\n\"'\\\\><~|&;$*?#()`[]")
        string(REPLACE "\\" "\\\\" program "${program}")
        string(REPLACE "\"" "\\\"" program "${program}")
        string(REPLACE "`" "\\`" program "${program}")
        string(REPLACE "$" "\\$" program "${program}")
        set(program "\"${program}\"")
    endif()
    unicorn_desktop_string(program "${program}")
    set(${out} "${program}" PARENT_SCOPE)
endfunction()

unicorn_under_prefix(bindir "${unicorn_bindir}")
unicorn_under_prefix(datadir "${unicorn_datadir}")
unicorn_desktop_exec(UNICORN_DESKTOP_EXEC "${bindir}/unicorn")
unicorn_desktop_string(UNICORN_DESKTOP_PATH "${datadir}/unicorn")
# One staging file per destination, so installs to different places can run side by side.
string(MD5 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(staged "${unicorn_desktop_staging}/${destination}/unicorn.desktop")
configure_file("${unicorn_desktop_template}" "${staged}" @ONLY)
file(INSTALL DESTINATION "${datadir}/applications" TYPE FILE FILES "${staged}")
