#!/usr/bin/env bash
# Measures the CPU and memory of the program, of bench/plain_sdl_loop and of
# bench/plain_xlib_loop (the same animation as one ordinary SDL2 thread, and as one plain Xlib
# thread) side by side: in turns, under one private Xvfb, each idling at its 18 ms frames. CPU
# is the time all of a process's threads spent running (schedstat, in ns), over `seconds`,
# after a second to settle; memory is the resident set (VmRSS) at the end of that time. Each
# run ends with Escape. Prints every run, the medians and each median's ratio to the plain Xlib
# loop's.
#   bash scripts/compare_cpu.sh [seconds] [rounds] [build folder]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-20}"
rounds="${2:-3}"
build="$(realpath "${3:-$root/build/release}")"
programs=("$build/app/unicorn" "$build/bench/plain_sdl_loop" "$build/bench/plain_xlib_loop")
bash "$root/scripts/deps.sh" xvfb xdotool
for exe in "${programs[@]}"; do [ -x "$exe" ] || { echo "build $exe first"; exit 1; }; done

source "$root/scripts/private_display.sh"

# Nanoseconds that the threads of process $1 have run so far.
run_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ sum += $1 } END { print sum }'; }

measure() {
    local exe="$1"
    (cd "$work" && exec "$exe" </dev/null >/dev/null 2>&1) &
    program=$!
    sleep 1
    local ns0 ns1 t0 t1
    ns0=$(run_ns "$program"); t0=$(date +%s%N)
    sleep "$seconds"
    ns1=$(run_ns "$program"); t1=$(date +%s%N)
    rss_kb=$(awk '/VmRSS/ { print $2 }' /proc/"$program"/status)
    xdotool key Escape
    wait "$program" || true
    program=""
    awk -v a="$ns0" -v b="$ns1" -v s="$t0" -v e="$t1" -v r="$rss_kb" \
        'BEGIN { printf "%.3f %d\n", (b - a) / (e - s) * 100, r }'
}

median() {
    tr ' ' '\n' | grep . | sort -g |
        awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

declare -A cpus rsss
for round in $(seq "$rounds"); do
    # Alternating order, so that neither program always runs on a machine warmed by the other.
    order=("${programs[@]}")
    if [ $((round % 2)) -eq 0 ]; then order=("${programs[2]}" "${programs[1]}" "${programs[0]}"); fi
    for exe in "${order[@]}"; do
        read -r cpu rss_kb < <(measure "$exe")
        name=$(basename "$exe")
        cpus[$name]+="$cpu "
        rsss[$name]+="$rss_kb "
        echo "round $round: $name ${cpu} % of a core, resident ${rss_kb} kB"
    done
done
reference=$(basename "${programs[2]}")
ref_cpu=$(echo "${cpus[$reference]}" | median)
ref_rss=$(echo "${rsss[$reference]}" | median)
for exe in "${programs[@]}"; do
    name=$(basename "$exe")
    cpu=$(echo "${cpus[$name]}" | median)
    rss_kb=$(echo "${rsss[$name]}" | median)
    awk -v n="$name" -v c="$cpu" -v r="$rss_kb" -v rc="$ref_cpu" -v rr="$ref_rss" -v k="$rounds" \
        'BEGIN { cr = rc > 0 ? c / rc : 0; mr = rr > 0 ? r / rr : 0
                 printf "median %s over %d runs: %.3f %% of a core (x%.2f), resident %d kB (x%.2f)\n", n, k, c, cr, r, mr }'
done
