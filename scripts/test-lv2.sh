#!/usr/bin/env bash
# The LV2 plug-in in Debian's own LV2 tools: lv2info describes it, and jalv plays it on the tests'
# JACK server (CTest's fixture) while the check helper records it for the recording checks.
# Usage: test-lv2.sh LV2_FOLDER CHECK_HELPER LV2_URI [SECONDS]
set -euo pipefail

folder=$(realpath "$1")
helper=$(realpath "$2")
uri=$3
seconds=${4:-5}

source "$(dirname "$0")/lib/background.sh"

# Our bundle, and the system's bundles that describe LV2 itself (plug-in classes and the like).
export LV2_PATH="$folder:/usr/lib/lv2"

lv2info "$uri" > "$work/lv2info.txt"
lv2info -p "$work/description.ttl" "$uri" > /dev/null
cat "$work/lv2info.txt"

expect "name" "^\s*Name:\s+Quenvale$" "$work/lv2info.txt"
expect "class" "^\s*Class:\s+Instrument Plugin$" "$work/lv2info.txt"
expect "author" "^\s*Author:\s+Tamberlyn$" "$work/lv2info.txt"
expect "author's e-mail" "^\s*Author Email:\s+mailto:info@tamberlyn\.example$" "$work/lv2info.txt"
expect "author's homepage" "^\s*Author Homepage:\s+https://tamberlyn\.example$" "$work/lv2info.txt"
for port in audio_out_1 audio_out_2; do
    expect "output port $port" "^\s*Symbol:\s+$port$" "$work/lv2info.txt"
done
# The one program is the one preset, named: hosts show a nameless preset as a blank entry.
presets=$(awk '/^\tPresets:/ { listed = 1; next } listed && /^\t  / { sub(/^\t +/, ""); print "\"" $0 "\""; next } { listed = 0 }' "$work/lv2info.txt" | paste -sd,)
[ "$presets" = '"Default"' ] && echo "ok:   presets: $presets" || { echo "FAIL: presets: ${presets:-none}, expected \"Default\""; failures=$((failures + 1)); }
# An audio input would make hosts treat it as an effect, silent on an instrument track.
audioPorts=$(grep -c "lv2core#AudioPort" "$work/lv2info.txt" || true)
[ "$audioPorts" -eq 2 ] && echo "ok:   2 audio ports, no input" || { echo "FAIL: $audioPorts audio ports, expected the 2 outputs"; failures=$((failures + 1)); }
# Every parameter the plug-in declares must be an LV2 parameter that hosts can write.
mapfile -t parameters < <("$helper" parameters)
for parameter in "${parameters[@]}"; do
    expect "parameter $parameter" "<$uri:$parameter>" "$work/description.ttl"
done
writable=$(sed -n '/patch#writable/,/;/p' "$work/description.ttl" | grep -c "<$uri:" || true)
[ "$writable" -eq "${#parameters[@]}" ] && echo "ok:   $writable writable parameters" || { echo "FAIL: $writable writable parameters, expected ${#parameters[@]}"; failures=$((failures + 1)); }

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

recordAndCheck "$seconds" Quenvale:audio_out_1 Quenvale:audio_out_2 || failures=$((failures + 1))
[ "$failures" -eq 0 ]
