#!/usr/bin/env bash
# What the standalone app costs while it plays with its window open: under a virtual display on
# JACK's dummy backend, for SECONDS at the default voice count and at 50 voices. Prints one line
# per voice count: the whole process's CPU and its message thread's (which draws the window), in
# percent of one core, read from /proc, and the resident memory at the end.
# Usage: measure-standalone.sh APP CHECK_HELPER [SECONDS]
set -euo pipefail

app=$(realpath "$1")
helper=$(realpath "$2")
seconds=${3:-30}

source "$(dirname "$0")/lib/background.sh"

export JACK_DEFAULT_SERVER=quenvale-measure
startService jack
startService display
export HOME="$work/home"

# True once Quenvale's output is connected to the JACK server's playback ports: it plays. (The last
# grep reads all its input: an early exit would fail the pipe under pipefail.)
quenvalePlaysOnJack() { bounded jack_lsp -c 2>/dev/null | grep -A2 "^system:playback_1" | grep "Quenvale" > /dev/null; }
# Clock ticks (user + system) used so far by the process or thread whose /proc stat file is $1.
cpuTicks() { awk '{ sub (/^.*\) /, ""); print $12 + $13 }' "$1"; }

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
    processBefore=$(cpuTicks "/proc/$pid/stat")
    windowBefore=$(cpuTicks "/proc/$pid/task/$pid/stat")
    sleep "$seconds"
    processAfter=$(cpuTicks "/proc/$pid/stat")
    windowAfter=$(cpuTicks "/proc/$pid/task/$pid/stat")
    rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")
    stopProcess "$pid"

    awk -v voices="$voices" -v seconds="$seconds" -v hz="$(getconf CLK_TCK)" -v rss="$rss" \
        -v process=$((processAfter - processBefore)) -v window=$((windowAfter - windowBefore)) \
        'BEGIN { printf "voices %s: process %.1f %% of a core, message thread %.1f %%, RSS %.0f MiB\n",
                 voices, 100 * process / hz / seconds, 100 * window / hz / seconds, rss / 1024 }'
done
