# Sourced by the comparison scripts: one run of a program sampled for its CPU and memory, and
# the spread of a set of numbers. Needs $work (the program's working folder), $runs (one line a
# run is appended there) and $seconds; a private display's xdotool ends each run with Escape.

# Nanoseconds that the threads of process $1 have run so far.
run_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ sum += $1 } END { print sum }'; }
rss_kb() { awk '/^VmRSS:/ { print $2 }' /proc/"$1"/status; }
pss_kb() { awk '/^Pss:/ { print $2 }' /proc/"$1"/smaps_rollup; }

# Runs $3 as run $2 of round $1, a second to settle and then $seconds sampled, and appends
# "round name CPU% VmRSS Pss" to $runs.
sample_run() {
    local round="$1" name="$2" exe="$3"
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
    awk -v r="$round" -v n="$name" -v a="$ns0" -v b="$ns1" -v s="$t0" -v e="$t1" \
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

# Column $1 of the runs named $2.
column() { awk -v c="$1" -v n="$2" '$2 == n { print $c }' "$runs"; }
