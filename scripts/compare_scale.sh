#!/usr/bin/env bash
# What the desktop's scale costs the program on X11: the program on a desktop of Xft.dpi 192
# (2x) beside itself on one of Xft.dpi 96 (1x), each set with xrdb as a desktop sets it, in turns
# under one private Xvfb, the order flipping every round. For each run: CPU, the time all the threads of its processes spent
# running (schedstat) over `seconds` after a second to settle, as % of a core; then its memory at
# the end, resident (VmRSS) and proportional (Pss). Prints every run, each scale's medians and
# spread, and 2x / 1x for each measure: the ratio of the medians and the spread of the ratios
# round by round. Then the first whole frame at each scale, in alternating starts
# (tests/e2e/first_frame_probe --dpi=192 and --dpi=96), 2x / 1x again.
#   bash scripts/compare_scale.sh [seconds] [rounds] [starts] [build folder]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-20}"
rounds="${2:-3}"
starts="${3:-30}"
build="$(realpath "${4:-$root/build/release}")"
exe="$build/app/unicorn"
probe="$build/tests/e2e/first_frame_probe"
bash "$root/scripts/deps.sh" xvfb xdotool x11-xserver-utils
for file in "$exe" "$probe"; do [ -x "$file" ] || { echo "build $file first"; exit 1; }; done

# The server keeps the resources xrdb loads while no client is connected.
private_display_arguments=(-noreset)
source "$root/scripts/private_display.sh"
runs="$work/runs"  # one line a run: round, scale, CPU %, VmRSS kB, Pss kB

source "$root/scripts/process_sampling.sh"

# Runs the program at scale $2 (1x or 2x) for round $1 and appends its line to $runs.
measure() {
    printf 'Xft.dpi:\t%s\n' "$([ "$2" = 2x ] && echo 192 || echo 96)" | xrdb -nocpp -load
    sample_run "$1" "$2" "$exe"
}
ratios() {
    awk -v c="$1" '$2 == "2x" { x[$1] = $c } $2 == "1x" { y[$1] = $c }
        END { for (r in x) if ((r in y) && y[r] > 0) print x[r] / y[r] }' "$runs"
}

for round in $(seq "$rounds"); do
    order=(1x 2x)
    [ $((round % 2)) -eq 0 ] && order=(2x 1x)
    for scale in "${order[@]}"; do
        measure "$round" "$scale"
        tail -n1 "$runs" | awk '{ printf "round %d: %s  CPU %7.3f %% of a core  VmRSS %6d kB  Pss %6d kB\n", $1, $2, $3, $4, $5 }'
    done
done

report() {
    local col="$1" title="$2" format="$3" medians
    echo "$title over $rounds rounds:"
    for scale in 1x 2x; do
        printf '  %s %s\n' "$scale" "$(column "$col" "$scale" | spread "$format")"
    done
    medians=$(paste <(column "$col" 2x | spread %.6f | awk '{ print $2 }') \
                    <(column "$col" 1x | spread %.6f | awk '{ print $2 }') |
              awk '{ printf "%.3f", ($2 > 0 ? $1 / $2 : 0) }')
    printf '  2x / 1x: medians %s; round by round %s\n' "$medians" "$(ratios "$col" | spread %.3f)"
}
report 3 "CPU, % of a core" %.3f
report 4 "VmRSS, kB" %.0f
report 5 "Pss, kB" %.0f

echo "first whole frame, 2x first:"
"$probe" --rounds=2 "$starts" --dpi=192 "$exe" --dpi=96 "$exe"
