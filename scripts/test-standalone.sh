#!/usr/bin/env bash
# Plays the standalone app through JACK's dummy backend, records it with jack_capture and checks
# the recording. Usage: test-standalone.sh APP CHECK_HELPER [SECONDS]
set -euo pipefail

app=$(realpath "$1")
helper=$(realpath "$2")
seconds=${3:-5}

source "$(dirname "$0")/lib/background.sh"

startJack
startXvfb

# The app reads its device and state from ~/.config/Quenvale.settings.
export HOME="$work/home"
"$helper" settings "$HOME/.config/Quenvale.settings"

"$app" > "$work/Quenvale.app.log" 2>&1 &
pids+=($!)

if ! waitFor 30 quenvalePlaysOnJack; then
    echo "The app did not connect to JACK." >&2
    jack_lsp -c >&2 || true
    exit 1
fi

timeout $((seconds + 30)) jack_capture --daemon --recording-time "$seconds" --bitdepth 32 "$work/recording.wav"

"$helper" check "$work/recording.wav" "$seconds"
