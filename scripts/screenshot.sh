#!/usr/bin/env bash
# Takes the README's screenshots from the real program: runs it under a private Xvfb, holds
# Up and Right for a moment so the unicorn is mid-gallop away from its start, and writes the
# window's pixels. Without a dpi: docs/screenshot.png, the window at its 240 x 160 scaled 2x
# here (nearest neighbour, to keep the pixel art). With one (192: a desktop at 2x, set with
# xrdb as Xft.dpi): the window as the program drew it there, unscaled, in
# docs/screenshot-<N>x.png at a whole scale N (docs/screenshot-<dpi>dpi.png otherwise).
#   bash scripts/screenshot.sh [executable] [dpi]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
exe="$(realpath "${1:-$root/build/release/app/unicorn}")"
dpi="${2:-}"
bash "$root/scripts/deps.sh" xvfb x11-apps xdotool imagemagick x11-xserver-utils

# The server keeps the resources xrdb loads while no client is connected.
private_display_arguments=(-noreset)
source "$root/scripts/private_display.sh"
output="$root/docs/screenshot.png"
resize=(-filter point -resize 200%)
if [ -n "$dpi" ]; then
    printf 'Xft.dpi:\t%s\n' "$dpi" | xrdb -nocpp -load
    output="$root/docs/screenshot-${dpi}dpi.png"
    [ $((dpi % 96)) -eq 0 ] && output="$root/docs/screenshot-$((dpi / 96))x.png"
    resize=()
fi
(cd "$work" && exec "$exe" </dev/null) &
program=$!
window=$(xdotool search --sync --name '^unicorn$' | head -n1)
sleep 0.5
xdotool keydown Right keydown Up
sleep 0.12
xdotool keyup Right keyup Up
sleep 0.6
xwd -silent -id "$window" >"$work/window.xwd"
convert "xwd:$work/window.xwd" ${resize[@]+"${resize[@]}"} "$output"
xdotool key Escape
wait "$program"
echo "wrote ${output#"$root"/}"
