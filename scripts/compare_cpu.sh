#!/usr/bin/env bash
# Measures what the program costs beside the same animation written the ordinary ways,
# bench/plain_xlib_loop_c (plain C on Xlib alone, none of our libraries), bench/plain_xlib_loop
# (one thread on plain Xlib) and bench/plain_sdl_loop (one SDL2 thread): in turns, under one
# private Xvfb, each idling at its 18 ms frames, the order of the four flipping every round. For each run: CPU, the time all the threads of its processes spent running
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

source "$root/scripts/process_sampling.sh"

# Runs $2 for round $1 and appends its line to $runs.
measure() { sample_run "$1" "$(basename "$2")" "$2"; }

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
