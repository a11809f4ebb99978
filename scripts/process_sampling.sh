# Sourced by the measuring scripts: a program's CPU and memory, with the processes it started;
# one run of a program sampled for them, and the spread of a set of numbers. Needs $work (the program's working folder), $runs (one line a
# run is appended there) and $seconds; a private display's xdotool ends each run with Escape.

# Process $1 and those it started, theirs and so on: our program shows its window from a
# process of its own, and a program's cost is its processes' together.
tree_pids() {
    local pids=("$1") i=0 child
    while [ "$i" -lt "${#pids[@]}" ]; do
        for child in $(cat /proc/"${pids[$i]}"/task/*/children 2>/dev/null); do pids+=("$child"); done
        i=$((i + 1))
    done
    echo "${pids[@]}"
}
# Nanoseconds that the threads of process $1 and its descendants have run so far.
run_ns() {
    local pid
    for pid in $(tree_pids "$1"); do cat /proc/"$pid"/task/*/schedstat 2>/dev/null; done |
        awk '{ sum += $1 } END { print sum }'
}
# Their memory, summed: resident (pages they share counted in each) and proportional (shared
# pages divided among the processes mapping them, so the sum counts each once).
rss_kb() {
    local pid
    for pid in $(tree_pids "$1"); do awk '/^VmRSS:/ { print $2 }' /proc/"$pid"/status 2>/dev/null; done |
        awk '{ sum += $1 } END { print sum }'
}
pss_kb() {
    local pid
    for pid in $(tree_pids "$1"); do awk '/^Pss:/ { print $2 }' /proc/"$pid"/smaps_rollup 2>/dev/null; done |
        awk '{ sum += $1 } END { print sum }'
}
# Their threads.
thread_count() {
    local pid
    for pid in $(tree_pids "$1"); do ls /proc/"$pid"/task 2>/dev/null; done | wc -l
}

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
