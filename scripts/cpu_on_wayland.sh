#!/usr/bin/env bash
# The program's CPU and resident memory on Wayland, measured as scripts/compare_cpu.sh measures
# CPU on X11: the time all of a program's threads ran (schedstat, in ns) over `seconds`, after a
# second to settle, idling at its 18 ms frames; its resident memory (VmRSS) at the end of the
# round. Programs take turns, round after round, each started afresh, so that the machine's
# other load falls on all of them alike. Prints every run and, per program, the median and the
# spread (lowest to highest).
#   bash scripts/cpu_on_wayland.sh [seconds] [rounds] [build folder] [weston|sway]
# weston: nested in a private Xvfb; the program beside bench/plain_sdl_loop (SDL2's Wayland
#         driver) when the build has it.
# sway:   headless (WLR_BACKENDS=headless, pixman), the program alone; sway refuses root, so
#         run as root it runs sway and the programs as a user id nobody has.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-20}"
rounds="${2:-3}"
build="$(realpath "${3:-$root/build/release}")"
compositor="${4:-weston}"
exe="$build/app/unicorn"
plain="$build/bench/plain_sdl_loop"
[ -x "$exe" ] || { echo "build $exe first"; exit 1; }

work="$(mktemp -d /tmp/unicorn-wayland-XXXXXX)"
chmod 755 "$work"
cp "$root"/assets/*.bmp "$work/"
chmod 644 "$work"/*.bmp
runtime="$work/runtime"
mkdir -m 700 "$runtime"
program=""
compositor_pid=""
server=""
cleanup() {
    [ -n "$program" ] && kill "$program" 2>/dev/null || true
    [ -n "$compositor_pid" ] && kill "$compositor_pid" 2>/dev/null || true
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

as_user=()
programs=("$exe")
case "$compositor" in
weston)
    bash "$root/scripts/deps.sh" xvfb weston
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 2>/dev/null &
    server=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
    exec 3>&-
    DISPLAY=":$(head -n1 "$work/display")" XDG_RUNTIME_DIR="$runtime" \
        weston --backend=x11-backend.so --socket=wayland-measure --idle-time=0 >/dev/null 2>&1 &
    compositor_pid=$!
    [ -x "$plain" ] && programs+=("$plain")
    ;;
sway)
    bash "$root/scripts/deps.sh" sway
    if [ "$(id -u)" -eq 0 ]; then
        uid=45000
        while getent passwd "$uid" >/dev/null || pgrep -u "$uid" >/dev/null; do uid=$((uid + 1)); done
        chown "$uid:$uid" "$runtime"
        as_user=(setpriv "--reuid=$uid" "--regid=$uid" --clear-groups)
    fi
    printf 'output HEADLESS-1 resolution 640x480\ndefault_floating_border normal\n' >"$runtime/config"
    chmod 644 "$runtime/config"
    for p in "${programs[@]}"; do cp "$p" "$work/"; done
    programs=("$work/$(basename "$exe")")
    "${as_user[@]}" env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$runtime" HOME="$work" \
        WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        sway -c "$runtime/config" >/dev/null 2>&1 &
    compositor_pid=$!
    ;;
*)
    echo "compositor: weston or sway"
    exit 1
    ;;
esac
socket=""
for _ in $(seq 200); do
    socket="$(find "$runtime" -maxdepth 1 -type s -name 'wayland-*' -printf '%f\n' | head -n1)"
    [ -n "$socket" ] && break
    sleep 0.05
done
[ -n "$socket" ] || { echo "$compositor made no socket"; exit 1; }

# run_ns, rss_kb and thread_count: the program's processes together.
source "$root/scripts/process_sampling.sh"

declare -A cpus rsses
for round in $(seq "$rounds"); do
    for exe_path in "${programs[@]}"; do
        name="$(basename "$exe_path")"
        (cd "$work" && exec "${as_user[@]}" env -u DISPLAY XDG_RUNTIME_DIR="$runtime" \
            WAYLAND_DISPLAY="$socket" HOME="$work" "$exe_path" </dev/null >/dev/null 2>&1) &
        program=$!
        sleep 1
        ns0=$(run_ns "$program"); t0=$(date +%s%N)
        sleep "$seconds"
        ns1=$(run_ns "$program"); t1=$(date +%s%N)
        rss=$(rss_kb "$program")
        threads=$(thread_count "$program")
        # SIGKILL: SDL turns SIGTERM into a quit event, which the plain loop ignores.
        kill -KILL "$program"; wait "$program" 2>/dev/null || true
        program=""
        cpu=$(awk -v a="$ns0" -v b="$ns1" -v s="$t0" -v e="$t1" 'BEGIN { printf "%.3f", (b - a) / (e - s) * 100 }')
        cpus[$name]+="$cpu "
        rsses[$name]+="$rss "
        echo "round $round: $name on $compositor ${cpu} % of a core, ${rss} kB resident, $threads threads"
    done
done
summary() {
    echo "$2" | tr ' ' '\n' | grep . | sort -g |
        awk -v what="$1" '{ v[NR] = $1 } END {
            m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
            printf "  %s: median %.3f, spread %.3f to %.3f, %d runs\n", what, m, v[1], v[NR], NR }'
}
for name in "${!cpus[@]}"; do
    echo "$name on $compositor:"
    summary "% of a core" "${cpus[$name]}"
    summary "kB resident" "${rsses[$name]}"
done
