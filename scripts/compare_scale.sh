#!/usr/bin/env bash
# What the desktop's scale costs the program on X11: the program on a desktop of Xft.dpi 192
# (2x) beside itself on one of Xft.dpi 96 (1x), each set with xrdb as a desktop sets it, in turns
# under one private Xvfb, the order flipping every round. For each run: CPU, the time all of the process's threads spent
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

run_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ sum += $1 } END { print sum }'; }
rss_kb() { awk '/^VmRSS:/ { print $2 }' /proc/"$1"/status; }
pss_kb() { awk '/^Pss:/ { print $2 }' /proc/"$1"/smaps_rollup; }

# Runs the program at scale $2 (1x or 2x) for round $1 and appends its line to $runs.
measure() {
    local round="$1" scale="$2"
    printf 'Xft.dpi:\t%s\n' "$([ "$scale" = 2x ] && echo 192 || echo 96)" | xrdb -nocpp -load
    (cd "$work" && exec "$exe" </dev/null >/dev/null 2>&1) &
    program=$!
    sleep 1
    local ns0 ns1 t0 t1 rss pss
    ns0=$(run_ns "$program"); t0=$(date +%s%N)
    sleep "$seconds"
    ns1=$(run_ns "$program"); t1=$(date +%s%N)
    rss=$(rss_kb "$program"); pss=$(pss_kb "$program")
    xdotool key Escape
    wait "$program" || true
    program=""
    awk -v r="$round" -v n="$scale" -v a="$ns0" -v b="$ns1" -v s="$t0" -v e="$t1" \
        -v rss="$rss" -v pss="$pss" \
        'BEGIN { printf "%d %s %.3f %d %d\n", r, n, (b - a) / (e - s) * 100, rss, pss }' >>"$runs"
}

# Median, min, max and middle half of the numbers on stdin (quartiles interpolated).
spread() {
    sort -g | awk -v f="$1" '{ v[NR] = $1 }
        function q(p,   at, i) { at = p * (NR - 1) + 1; i = int(at);
                                 return i >= NR ? v[NR] : v[i] + (at - i) * (v[i + 1] - v[i]) }
        END { if (NR == 0) { print "no runs"; exit }
              printf "median " f "  min " f "  max " f "  middle half " f "-" f " (%d)\n",
                     q(0.5), v[1], v[NR], q(0.25), q(0.75), NR }'
}
column() { awk -v c="$1" -v n="$2" '$2 == n { print $c }' "$runs"; }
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
