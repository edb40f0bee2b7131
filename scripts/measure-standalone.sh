#!/usr/bin/env bash
# What the standalone app costs while it plays with its window open: under a virtual display on
# JACK's dummy backend, for SECONDS at the default voice count and at 50 voices. Prints one line
# per voice count: the whole process's CPU and its message thread's (which draws the window), in
# percent of one core, and the resident memory at the end, as the check helper reads them from /proc.
# Usage: measure-standalone.sh APP CHECK_HELPER [SECONDS]
set -euo pipefail

app=$(realpath "$1")
helper=$(realpath "$2")
seconds=${3:-30}

source "$(dirname "$0")/lib/background.sh"
startBackground

export JACK_DEFAULT_SERVER=quenvale-measure
startService jack
startService display
export HOME="$work/home"

# True once Quenvale's output is connected to the JACK server's playback ports: it plays. (The last
# grep reads all its input: an early exit would fail the pipe under pipefail.)
quenvalePlaysOnJack() { bounded jack_lsp -c 2>/dev/null | grep -A2 "^system:playback_1" | grep "Quenvale" > /dev/null; }

for voices in default 50; do
    rm -rf "$HOME"
    if [ "$voices" = default ]; then
        "$helper" settings "$HOME/.config/Quenvale.settings"
    else
        "$helper" settings "$HOME/.config/Quenvale.settings" "$voices"
    fi

    "$app" > "$work/Quenvale-$voices.app.log" 2>&1 &
    pid=$!
    pids+=("$pid")

    if ! waitFor 30 quenvalePlaysOnJack; then
        echo "The app did not connect to JACK." >&2
        exit 1
    fi

    # Past the start-up and the voices' fade-in.
    sleep 2
    cost=$("$helper" cost "$pid" "$seconds") || fail "$cost"
    stopProcess "$pid"
    echo "voices $voices: $cost"
done
