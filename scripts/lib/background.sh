# Sourced by the test scripts, it defines functions only. startBackground gives the script a work
# folder and, on exit, stops the programs it started in the background, the last started first,
# each wait bounded.

source "$(dirname "${BASH_SOURCE[0]}")/app-log.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wait-for.sh"

# Makes $work, stops what is in $pids and $services when the script exits, and, under CTest, says
# what the script waits on shortly before its timeout.
startBackground() {
    work=$(mktemp -d)
    pids=()
    services=()
    watchdogPid=""
    trap stopBackground EXIT
    if [ -n "${QUENVALE_TEST_TIMEOUT:-}" ]; then
        startWatchdog "$QUENVALE_TEST_TIMEOUT"
    fi
}

# Stops each program before the one started before it, then the services: an app must be gone
# before its JACK server goes, or it sees the server vanish under it. Then prints what the apps
# said (CTest fails a test on JUCE's assertion and leak reports in it).
stopBackground() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        stopAndWait "${pids[i]}"
    done
    if [ -n "$watchdogPid" ]; then
        stopAndWait "$watchdogPid"
    fi
    for service in "${services[@]}"; do
        "$(dirname "${BASH_SOURCE[0]}")/../service.sh" stop "$service" "$work/services"
    done
    for log in "$work"/*.app.log; do
        if [ -s "$log" ]; then
            echo "Output of $(basename "$log" .app.log):"
            withoutMissingMidiDevice < "$log"
        fi
    done
    rm -rf "$work"
}

# The script's own processes and their children, with their state and what they wait on.
processTree() {
    ps -eo pid=,ppid=,stat=,etimes=,wchan:24=,args= | awk -v root=$$ '
        { line[$1] = $0; parent[$1] = $2 }
        END { for (p in line) { for (q = p; q in parent && q != root; q = parent[q]); if (q == root) print line[p] } }'
}

# CTest stops a test at its timeout ($1 s) without a word on what it was waiting for, so 10 s
# before the timeout the script says it.
startWatchdog() {
    (
        trap 'kill $! 2>/dev/null; exit' TERM
        sleep $(($1 - 10)) &
        wait $!
        echo "still running after $(($1 - 10)) s; its processes:" >&2
        processTree >&2
    ) &
    watchdogPid=$!
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Signals a program started here and waits for it, killing it if it is still there after 10 s: a
# program that hangs as it quits must fail its test, not stop the script.
stopAndWait() {
    local pid=$1 signal=${2:-TERM}
    kill "-$signal" "$pid" 2>/dev/null || true
    waitFor 10 eval "! kill -0 $pid" || kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# Stops one program started here and forgets it, so it is not stopped twice.
stopProcess() {
    local pid=$1 signal=${2:-TERM}
    stopAndWait "$pid" "$signal"
    for i in "${!pids[@]}"; do
        if [ "${pids[i]}" = "$pid" ]; then
            unset 'pids[i]'
        fi
    done
    pids=("${pids[@]}")
}

# Outside CTest, which shares its services among the tests (tests/Services.cmake): a service of
# this script's own, stopped on exit. A display gets a free number.
startService() {
    services+=("$1")
    DISPLAY="" "$(dirname "${BASH_SOURCE[0]}")/../service.sh" start "$1" "$work/services" > /dev/null
    if [ "$1" = display ]; then
        export DISPLAY=":$(cat "$work/services/display")"
    fi
}
