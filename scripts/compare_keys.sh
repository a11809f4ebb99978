#!/usr/bin/env bash
# Times how long an arrow key takes to move the sprite on screen, for the program beside the
# same animation written the ordinary ways, bench/plain_xlib_loop_c (plain C on Xlib alone, none
# of our libraries), bench/plain_xlib_loop (one thread on plain Xlib) and bench/plain_sdl_loop
# (one SDL2 thread): runs of each in turns under one private Xvfb
# (tests/e2e/key_to_screen_probe). In each run the window is focused and an arrow pressed
# through XTEST `presses` times, at random moments of the frame cycle; each press is timed from
# the key going down to the first grab (one every ~0.2 ms) showing the sprite moved. Prints each
# run's and program's median, min, max and middle half, then ours / each plain loop: the ratio
# of the medians and the spread of the ratios run by run.
#   bash scripts/compare_keys.sh [presses] [runs] [build folder]
# presses       presses of an arrow per run (default 40)
# runs          runs of each program (default 3)
# build folder  a configured build with tests (default build/release)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
presses="${1:-40}"
runs="${2:-3}"
build="$(realpath "${3:-$root/build/release}")"
bash "$root/scripts/deps.sh" xvfb
probe="$build/tests/e2e/key_to_screen_probe"
programs=("$build/app/unicorn" "$build/bench/plain_xlib_loop_c" "$build/bench/plain_xlib_loop"
          "$build/bench/plain_sdl_loop")
for exe in "$probe" "${programs[@]}"; do
    [ -x "$exe" ] || { echo "build $exe first (cmake --build --preset release)"; exit 1; }
done
exec "$probe" --runs="$runs" "$presses" "${programs[@]}"
