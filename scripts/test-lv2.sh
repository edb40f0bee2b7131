#!/usr/bin/env bash
# The LV2 plug-in in Debian's own LV2 tools: lv2info describes it and the check helper checks that
# description through lilv; jalv plays it on the tests' JACK server (CTest's fixture) while the
# check helper records it for the recording checks.
# Usage: test-lv2.sh LV2_FOLDER CHECK_HELPER LV2_URI [SECONDS]
set -euo pipefail

folder=$(realpath "$1")
helper=$(realpath "$2")
uri=$3
seconds=${4:-5}

source "$(dirname "$0")/lib/background.sh"
startBackground
failures=0

# Our bundle, and the system's bundles that describe LV2 itself (plug-in classes and the like).
export LV2_PATH="$folder:/usr/lib/lv2"

# What lv2info shows, for the log; the check helper reads the description as hosts do, through lilv.
lv2info "$uri"
"$helper" lv2 "$uri" || failures=$((failures + 1))

# jalv reads commands from its standard input and quits when that ends: a pipe held open for
# reading and writing never ends.
mkfifo "$work/jalv-input"
exec 4<> "$work/jalv-input"
jalv -n Quenvale "$uri" <&4 > "$work/jalv.app.log" 2>&1 &
pids+=($!)
if ! waitFor 30 bash -c 'jack_lsp | grep -q "^Quenvale:audio_out_2$"'; then
    echo "jalv did not start the plug-in." >&2
    exit 1
fi

"$helper" record "$seconds" "$work/recording.wav" Quenvale:audio_out_1 Quenvale:audio_out_2 || failures=$((failures + 1))
[ "$failures" -eq 0 ]
