# Sourced by the test scripts: starts helper programs in the background, each wait bounded, and
# stops them all on exit, the last started first.

source "$(dirname "${BASH_SOURCE[0]}")/app-log.sh"

work=$(mktemp -d)
pids=()

# Stops each program before the one started before it: an app must be gone before its JACK server
# goes, or it sees the server vanish under it. Then prints what the apps said (CTest fails a test
# on JUCE's assertion and leak reports in it).
stopBackground() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    for log in "$work"/*.app.log; do
        if [ -s "$log" ]; then
            echo "Output of $(basename "$log" .app.log):"
            withoutMissingMidiDevice < "$log"
        fi
    done
    rm -rf "$work"
}
trap stopBackground EXIT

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

# A JACK server of our own on the dummy backend, so one already running here is neither used nor
# disturbed.
startJack() {
    export JACK_DEFAULT_SERVER="quenvale-test-$$"
    export JACK_NO_AUDIO_RESERVATION=1
    jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 > "$work/jackd.log" 2>&1 &
    pids+=($!)
    if ! waitFor 10 jack_lsp; then
        echo "jackd did not start:" >&2
        cat "$work/jackd.log" >&2
        exit 1
    fi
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
