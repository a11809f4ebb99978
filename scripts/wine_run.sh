#!/usr/bin/env bash
# Runs a Windows executable under Wine for CTest: in a Wine prefix of the build's own (made on
# first use), quiet (Debian's wrapper otherwise hints at wine32 on every start), with Wine's
# offers to install Mono and Gecko turned off, and without winemenubuilder, which would copy a
# program's Start-menu shortcuts into the desktop menu of whoever runs the tests. WINEPREFIX, if set, is used as it is.
set -euo pipefail
if [ -z "${WINEPREFIX:-}" ]; then
    # The emulator is called with the executable's full path, inside the build folder.
    build_dir=$(dirname "$1")
    while [ "$build_dir" != / ] && [ ! -f "$build_dir/CMakeCache.txt" ]; do
        build_dir=$(dirname "$build_dir")
    done
    [ "$build_dir" = / ] && build_dir=$(dirname "$1")
    export WINEPREFIX="$build_dir/wine-prefix"
fi
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}
export WINEARCH=win64
exec wine "$@"
