#!/usr/bin/env bash
# Measures what the program costs beside the same animation written the ordinary ways,
# bench/plain_xlib_loop_c (plain C on Xlib alone, none of our libraries), bench/plain_xlib_loop
# (one thread on plain Xlib) and bench/plain_sdl_loop (one SDL2 thread): in turns, under one
# private Xvfb, each idling at its 18 ms frames, the order of the four flipping every round. For each run: CPU, the time all of the process's threads spent running
# (schedstat) over `seconds` after a second to settle, as % of a core; then its memory at the
# end of that time, resident (VmRSS) and proportional (Pss, shared pages divided among the
# processes that map them, from smaps_rollup). Each run ends with Escape. Prints every run,
# each program's medians and spread, and ours / each plain loop for each measure: the ratio of
# the medians and the spread of the ratios round by round.
#   bash scripts/compare_cpu.sh [seconds] [rounds] [build folder]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-20}"
rounds="${2:-3}"
build="$(realpath "${3:-$root/build/release}")"
programs=("$build/app/unicorn" "$build/bench/plain_xlib_loop_c" "$build/bench/plain_xlib_loop"
          "$build/bench/plain_sdl_loop")
bash "$root/scripts/deps.sh" xvfb xdotool
for exe in "${programs[@]}"; do [ -x "$exe" ] || { echo "build $exe first"; exit 1; }; done

source "$root/scripts/private_display.sh"
runs="$work/runs"  # one line a run: round, program, CPU %, VmRSS kB, Pss kB

# Nanoseconds that the threads of process $1 have run so far.
run_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ sum += $1 } END { print sum }'; }
rss_kb() { awk '/^VmRSS:/ { print $2 }' /proc/"$1"/status; }
pss_kb() { awk '/^Pss:/ { print $2 }' /proc/"$1"/smaps_rollup; }

# Runs $2 for round $1 and appends its line to $runs.
measure() {
    local round="$1" exe="$2"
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
    awk -v r="$round" -v n="$(basename "$exe")" -v a="$ns0" -v b="$ns1" -v s="$t0" -v e="$t1" \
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

# Column $1 of program $2's runs.
column() { awk -v c="$1" -v n="$2" '$2 == n { print $c }' "$runs"; }

# Column $1 of ours / program $2, round by round.
ratios() {
    awk -v c="$1" -v a="$ours" -v b="$2" '$2 == a { x[$1] = $c } $2 == b { y[$1] = $c }
        END { for (r in x) if ((r in y) && y[r] > 0) print x[r] / y[r] }' "$runs"
}

names=()
for exe in "${programs[@]}"; do names+=("$(basename "$exe")"); done
ours="${names[0]}"

for round in $(seq "$rounds"); do
    order=("${programs[@]}")
    if [ $((round % 2)) -eq 0 ]; then
        order=()
        for ((k = ${#programs[@]} - 1; k >= 0; k--)); do order+=("${programs[k]}"); done
    fi
    for exe in "${order[@]}"; do
        measure "$round" "$exe"
        tail -n1 "$runs" | awk '{ printf "round %d: %-17s CPU %7.3f %% of a core  VmRSS %6d kB  Pss %6d kB\n", $1, $2, $3, $4, $5 }'
    done
done

# Each program's spread of column $1 (titled $2, numbers printed with format $3), and ours
# against each plain loop.
report() {
    local col="$1" title="$2" format="$3" name medians
    echo "$title over $rounds rounds:"
    for name in "${names[@]}"; do
        printf '  %-17s %s\n' "$name" "$(column "$col" "$name" | spread "$format")"
    done
    for name in "${names[@]:1}"; do
        medians=$(paste <(column "$col" "$ours" | spread %.6f | awk '{ print $2 }') \
                        <(column "$col" "$name" | spread %.6f | awk '{ print $2 }') |
                  awk '{ printf "%.3f", ($2 > 0 ? $1 / $2 : 0) }')
        printf '  %s / %s: medians %s; round by round %s\n' "$ours" "$name" "$medians" \
            "$(ratios "$col" "$name" | spread %.3f)"
    done
}
report 3 "CPU, % of a core" %.3f
report 4 "VmRSS, kB" %.0f
report 5 "Pss, kB" %.0f
