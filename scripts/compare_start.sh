#!/usr/bin/env bash
# Times the start of the program beside bench/plain_sdl_loop and bench/plain_xlib_loop (the
# same animation as one ordinary SDL2 thread, and as one plain Xlib thread): from spawning each
# process to the first whole, correct frame in its window, in alternating starts under one
# private Xvfb (tests/e2e/first_frame_probe). Prints each round's medians, min, max and middle
# half, and the ratio of each to the plain Xlib loop's (<= 1: first).
#   bash scripts/compare_start.sh [starts] [rounds] [build folder] [weston]
# starts        starts of each program per round (default 20)
# rounds        rounds of those, one after another, to see the noise (default 2)
# build folder  a configured build with tests (default build/release)
# weston        on weston nested in that Xvfb instead, the program and the plain SDL2 loop as
#               Wayland clients (the ratio is then to the plain SDL2 loop's)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
starts="${1:-20}"
rounds="${2:-2}"
build="$(realpath "${3:-$root/build/release}")"
bash "$root/scripts/deps.sh" xvfb
probe="$build/tests/e2e/first_frame_probe"
programs=("$build/app/unicorn" "$build/bench/plain_sdl_loop" "$build/bench/plain_xlib_loop")
on_weston=()
if [ "${4:-}" = weston ]; then
    bash "$root/scripts/deps.sh" weston
    on_weston=(--weston)
    programs=("$build/app/unicorn" "$build/bench/plain_sdl_loop")
fi
for exe in "$probe" "${programs[@]}"; do
    [ -x "$exe" ] || { echo "build $exe first (cmake --build --preset release)"; exit 1; }
done
exec "$probe" --rounds="$rounds" "${on_weston[@]}" "$starts" "${programs[@]}"
