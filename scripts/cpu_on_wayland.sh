#!/usr/bin/env bash
# The program's CPU on Wayland, measured as scripts/compare_cpu.sh measures it on X11: the
# time all of its threads ran (schedstat, in ns) over `seconds`, after a second to settle,
# idling at its 18 ms frames. The compositor is weston nested in a private Xvfb, the program
# started with WAYLAND_DISPLAY and no DISPLAY. Prints every run and the median.
#   bash scripts/cpu_on_wayland.sh [seconds] [rounds] [build folder]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-20}"
rounds="${2:-3}"
build="$(realpath "${3:-$root/build/release}")"
exe="$build/app/unicorn"
bash "$root/scripts/deps.sh" xvfb weston
[ -x "$exe" ] || { echo "build $exe first"; exit 1; }

source "$root/scripts/private_display.sh"
runtime="$work/runtime"
mkdir -m 700 "$runtime"
XDG_RUNTIME_DIR="$runtime" weston --backend=x11-backend.so --socket=cpu-wayland --idle-time=0 \
    >/dev/null 2>&1 &
compositor=$!
trap 'kill "$compositor" 2>/dev/null || true; cleanup_private_display' EXIT
for _ in $(seq 100); do [ -S "$runtime/cpu-wayland" ] && break; sleep 0.05; done

run_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ sum += $1 } END { print sum }'; }

results=""
for round in $(seq "$rounds"); do
    (cd "$work" && exec env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=cpu-wayland \
        "$exe" </dev/null >/dev/null 2>&1) &
    program=$!
    sleep 1
    ns0=$(run_ns "$program"); t0=$(date +%s%N)
    sleep "$seconds"
    ns1=$(run_ns "$program"); t1=$(date +%s%N)
    kill "$program"; wait "$program" 2>/dev/null || true
    program=""
    cpu=$(awk -v a="$ns0" -v b="$ns1" -v s="$t0" -v e="$t1" 'BEGIN { printf "%.3f", (b - a) / (e - s) * 100 }')
    results+="$cpu "
    echo "round $round: unicorn on wayland ${cpu} % of a core"
done
echo "$results" | tr ' ' '\n' | grep . | sort -g |
    awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
           printf "median unicorn on wayland: %.3f %% of a core over %d runs\n", m, NR }'
