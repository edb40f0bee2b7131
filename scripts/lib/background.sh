# Sourced by the test scripts: starts helper programs in the background, each wait bounded, and
# stops them all on exit, the last started first.

source "$(dirname "${BASH_SOURCE[0]}")/app-log.sh"

work=$(mktemp -d)
pids=()
# What the apps said passes through this on its way out; a test can set a filter from app-log.sh.
appLogFilter=cat

# Stops each program before the one started before it: an app must be gone before its JACK server
# goes, or it sees the server vanish under it. Then prints what the apps said (CTest fails a test
# on JUCE's assertion and leak reports in it), through appLogFilter.
stopBackground() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    clearStaleJackServers
    if [ -n "$ourJackServer" ]; then
        removeJackServerFiles "$ourJackServer"
    fi
    for log in "$work"/*.app.log; do
        if [ -s "$log" ]; then
            echo "Output of $(basename "$log" .app.log):"
            withoutMissingMidiDevice < "$log" | "$appLogFilter"
        fi
    done
    rm -rf "$work"
}
trap stopBackground EXIT

# A named check: passes when file $3 has a line matching $2; counts failures in $failures.
failures=0
expect() {
    if grep -Eq "$2" "$3"; then
        echo "ok:   $1"
    else
        echo "FAIL: $1 (no line matching '$2')"
        failures=$((failures + 1))
    fi
}

# Waits up to $1 seconds for the command after it to succeed.
waitFor() {
    local limit=$1
    shift
    for ((i = 0; i < limit * 10; i++)); do
        if "$@" > /dev/null 2>&1; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Stops one program started here and forgets it, so it is not stopped twice.
stopProcess() {
    local pid=$1 signal=${2:-TERM}
    kill "-$signal" "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    for i in "${!pids[@]}"; do
        if [ "${pids[i]}" = "$pid" ]; then
            unset 'pids[i]'
        fi
    done
    pids=("${pids[@]}")
}

# A JACK server that dies without stopping (killed, or its test cut short) leaves its files in
# /dev/shm and its slot in JACK's registry of eight servers; once the slots are full no server
# starts ("Too many servers already active"). jackd reclaims a dead server's slot only for a server
# of the same name, and our servers each have a name of their own, so the slots and the shared
# memory of processes no longer running are freed here, and the servers' files removed.
clearStaleJackServers() {
    local registry=/dev/shm/jack-shm-registry uid
    uid=$(id -u)
    [ -O "$registry" ] || return 0
    # The registry, in 4-byte words: six header words (the fifth is where the segment entries
    # start, the sixth their size), eight server slots of a pid and a name "jack-UID:NAME:", then
    # 256 segment entries of an index, the allocating pid, a size and a name.
    local words
    mapfile -t words < <(od -v -A n -t d4 -w4 "$registry" | tr -d ' ')
    local entries=${words[4]:-0} entrySize=${words[5]:-0}
    local slotSize=$(((entries - 24) / 8)) slot offset pid name
    [ "$slotSize" -gt 4 ] && [ "$entrySize" -gt 12 ] || return 0
    for slot in 0 1 2 3 4 5 6 7; do
        offset=$((24 + slot * slotSize))
        pid=${words[offset / 4]:-0}
        if [ "$pid" -eq 0 ] || kill -0 "$pid" 2>/dev/null; then
            continue
        fi
        name=$(dd if="$registry" bs=1 skip=$((offset + 4)) count=$((slotSize - 4)) status=none | tr -d '\0')
        name=${name#jack-"$uid":}
        name=${name%:}
        dd if=/dev/zero of="$registry" bs=1 seek="$offset" count="$slotSize" conv=notrunc status=none
        if [ -n "$name" ]; then
            removeJackServerFiles "$name"
        fi
    done
    local entry
    for ((entry = 0; entry < 256; entry++)); do
        offset=$((entries + entry * entrySize))
        pid=${words[offset / 4 + 1]:-0}
        if [ "$pid" -eq 0 ] || kill -0 "$pid" 2>/dev/null; then
            continue
        fi
        name=$(dd if="$registry" bs=1 skip=$((offset + 12)) count=$((entrySize - 12)) status=none | tr -d '\0')
        case "$name" in
            /jack-"$uid"-*) rm -f "/dev/shm$name" ;;
        esac
        dd if=/dev/zero of="$registry" bs=1 seek=$((offset + 4)) count=$((entrySize - 4)) conv=notrunc status=none
    done
}

# The files in /dev/shm of the JACK server of that name, which must not be running: its semaphores
# for each client and its shared memory. A server stopped while a client is still connected leaves
# that client's semaphore behind.
removeJackServerFiles() {
    local uid
    uid=$(id -u)
    rm -f /dev/shm/jack_sem."${uid}_$1"_* /dev/shm/jack_"$1_${uid}"_*
}

# A JACK server of our own on the dummy backend, so one already running here is neither used nor
# disturbed. Called again after the server was stopped, it starts one of the same name.
ourJackServer=""
startJack() {
    export JACK_DEFAULT_SERVER="quenvale-test-$$"
    ourJackServer=$JACK_DEFAULT_SERVER
    export JACK_NO_AUDIO_RESERVATION=1
    clearStaleJackServers
    jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 >> "$work/jackd.log" 2>&1 &
    jackPid=$!
    pids+=("$jackPid")
    if ! waitFor 10 jack_lsp; then
        echo "jackd did not start:" >&2
        cat "$work/jackd.log" >&2
        exit 1
    fi
}

# True once Quenvale's output is connected to the JACK server's playback ports: it plays.
quenvalePlaysOnJack() { jack_lsp -c 2>/dev/null | grep -A2 "^system:playback_1" | grep -q "Quenvale"; }

# Clock ticks (user + system) used so far by the process or thread whose /proc stat file is $1.
cpuTicks() { awk '{ sub (/^.*\) /, ""); print $12 + $13 }' "$1"; }

# Kills the JACK server the way a crash does, leaving its files behind.
killJack() {
    stopProcess "$jackPid" KILL
}

# A virtual display of our own; exports DISPLAY. -noreset keeps atoms that a client made after it
# leaves.
startXvfb() {
    Xvfb -displayfd 3 -screen 0 1400x800x24 -nolisten tcp -noreset 3> "$work/display" 2> "$work/xvfb.log" &
    pids+=($!)
    if ! waitFor 10 test -s "$work/display"; then
        echo "Xvfb did not start:" >&2
        cat "$work/xvfb.log" >&2
        exit 1
    fi
    export DISPLAY=":$(head -n 1 "$work/display")"

    # A bare server knows none of the window manager's atoms. The framework only looks these up, then
    # sets and reads window properties with them, which the server refuses: an app logs each refusal,
    # and a test program without the framework's error handler dies of it. A window manager would
    # make them.
    local atom
    for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE \
        _NET_WM_STATE _NET_WM_STATE_HIDDEN; do
        xprop -root -f QUENVALE_ATOM 32a -set QUENVALE_ATOM "$atom"
    done
}
