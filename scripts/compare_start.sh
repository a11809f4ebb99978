#!/usr/bin/env bash
# Times the start of the program beside the same animation written the ordinary ways,
# bench/plain_xlib_loop_c (plain C on Xlib alone, none of our libraries), bench/plain_xlib_loop
# (one thread on plain Xlib) and bench/plain_sdl_loop (one SDL2 thread): from spawning each
# process to the first whole, correct frame in its window, in alternating starts under one
# private Xvfb (tests/e2e/first_frame_probe). Prints each round's medians, min, max and middle
# half per program, then ours / each plain loop: the ratio of the medians and the spread of the
# ratios start by start (<= 1: ours first).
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
programs=("$build/app/unicorn" "$build/bench/plain_xlib_loop_c" "$build/bench/plain_xlib_loop"
          "$build/bench/plain_sdl_loop")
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
