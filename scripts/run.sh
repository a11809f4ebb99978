#!/usr/bin/env bash
# Builds the program if needed and runs it with the shipped art. Works from any folder: the
# presets are read from the repository, and the program starts in assets/, where its three
# bitmaps are (it reads them from its working directory).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/packages.sh"

bash "$root/scripts/deps.sh" "${build_packages[@]}"
cd "$root"
# The build's own output only when it fails: the program's one message should stand alone.
log="$(mktemp "${TMPDIR:-/tmp}/unicorn-build-XXXXXX.log")"
if [ ! -x build/app/app/unicorn ]; then echo "Building the program (a minute or less)..."; fi
if ! { cmake --preset app && cmake --build --preset app --target unicorn; } >"$log" 2>&1; then
    echo "The build failed; its output is in $log. Its last lines:" >&2
    tail -n 30 "$log" >&2
    exit 1
fi
rm -f "$log"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: the program runs in console mode; press Escape to end it."
fi
cd "$root/assets"
exec "$root/build/app/app/unicorn"
