#!/usr/bin/env bash
# Plays the standalone app through JACK's dummy backend, records it with jack_capture and checks
# the recording. Usage: test-standalone.sh APP CHECK_HELPER [SECONDS]
# Everything it starts is stopped on exit, and every wait is bounded.
set -euo pipefail

app=$(realpath "$1")
helper=$(realpath "$2")
seconds=${3:-5}

work=$(mktemp -d)
pids=()

# Stops the last started first, each before the next: the app must be gone before its JACK server
# goes, or it sees the server vanish under it.
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    # Whatever the app printed (CTest fails the test on JUCE's assertion and leak reports).
    if [ -s "$work/app.log" ]; then
        echo "App output:"
        cat "$work/app.log"
    fi
    rm -rf "$work"
}
trap cleanup EXIT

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

# A server of our own, so a JACK server already running here is neither used nor disturbed.
export JACK_DEFAULT_SERVER="quenvale-test-$$"
export JACK_NO_AUDIO_RESERVATION=1
# The app reads its device and state from ~/.config/Quenvale.settings.
export HOME="$work/home"

"$helper" settings "$HOME/.config/Quenvale.settings"

jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 > "$work/jackd.log" 2>&1 &
pids+=($!)
if ! waitFor 10 jack_lsp; then
    echo "jackd did not start:" >&2
    cat "$work/jackd.log" >&2
    exit 1
fi

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
pids+=($!)
if ! waitFor 10 test -s "$work/display"; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$(head -n 1 "$work/display")"

"$app" > "$work/app.log" 2>&1 &
pids+=($!)

# The app is playing once its output is connected to the system's playback ports.
if ! waitFor 30 bash -c 'jack_lsp -c | grep -A2 "^system:playback_1" | grep -q "Quenvale"'; then
    echo "The app did not connect to JACK." >&2
    jack_lsp -c >&2 || true
    exit 1
fi

timeout $((seconds + 30)) jack_capture --daemon --recording-time "$seconds" --bitdepth 32 "$work/recording.wav"

"$helper" check "$work/recording.wav" "$seconds"
