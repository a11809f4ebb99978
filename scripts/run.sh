#!/usr/bin/env bash
# Builds the program if needed and runs it with the shipped art. Works from any folder: the
# presets are read from the repository, and the program starts in assets/, where its three
# bitmaps are (it reads them from its working directory).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/packages.sh"

bash "$root/scripts/deps.sh" "${build_packages[@]}"
cd "$root"
cmake --preset app >/dev/null
cmake --build --preset app --target unicorn

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: the program runs in console mode; press Escape to end it."
fi
cd "$root/assets"
exec "$root/build/app/app/unicorn"
