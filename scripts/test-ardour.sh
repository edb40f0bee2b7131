#!/usr/bin/env bash
# Ardour headless (Debian's ardour7-lua or ardour8-lua, whichever the release has, on its
# "None (Dummy)" backend): the VST3 and then the
# LV2 as the instrument of a MIDI track, 15 s exported and checked like a recording, then the
# session loaded again and its parameters checked (tests/hosts/ardour-session.lua).
# Usage: test-ardour.sh LV2_FOLDER VST3_BUNDLE LV2_URI CHECK_HELPER STATE_READER
set -euo pipefail

lv2Folder=$(realpath "$1")
vst3Bundle=$(realpath "$2")
lv2Uri=$3
helper=$(realpath "$4")
stateReader=$(realpath "$5")
hosts=$(realpath "$(dirname "$0")/../tests/hosts")
seconds=15

source "$(dirname "$0")/lib/background.sh"
startBackground
failures=0

# Debian 12 has Ardour 7, Debian 13 Ardour 8; each names its programs and folders by its major version.
ardour=""
for major in 8 7; do
    if command -v "ardour$major-lua" > /dev/null; then
        ardour=ardour$major
        break
    fi
done
[ -n "$ardour" ] || fail "no ardour7-lua or ardour8-lua on the PATH"

# Ardour's settings, plug-in cache and export presets go into a home of the test's own.
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$XDG_CONFIG_HOME/$ardour/export"
cp "$hosts"/ardour-export/* "$XDG_CONFIG_HOME/$ardour/export/"

# A display with no server: with DISPLAY unset, JUCE falls back to ":0.0", and a server that goes
# away there takes the host down with it.
export DISPLAY=":65535"

# The built plug-ins, and the system's bundles that describe LV2 itself.
export LV2_PATH="$lv2Folder:/usr/lib/lv2"
export VST3_PATH
VST3_PATH=$(dirname "$vst3Bundle")

# Without its window, Ardour takes VST3 plug-ins only from its scan cache; its scanner fills that.
LD_LIBRARY_PATH=/usr/lib/$ardour timeout 60 "/usr/lib/$ardour/ardour-vst3-scanner" -q "$vst3Bundle"

# One step of tests/hosts/ardour-session.lua, its output kept in $work/step.log too. Ardour 8.12's
# ardour8-lua now and then aborts as it exits, after any script ("FATAL: exception not rethrown",
# see TESTING.md), so a crash once the script printed its verdict "passed" passes.
runArdour() {
    local status=0
    timeout 120 "$ardour-lua" "$hosts/ardour-session.lua" "$@" 2>&1 | tee "$work/step.log" || status=$?
    if crashed "$status" && grep -qx passed "$work/step.log"; then
        echo "known: Ardour crashed (exit $status) as it exited, after every check passed"
        status=0
    fi
    return "$status"
}

# Killed by SIGABRT or SIGSEGV.
crashed() { [ "$1" -eq 134 ] || [ "$1" -eq 139 ]; }

for format in VST3 LV2; do
    echo "== $format"
    plugin=Quenvale
    [ "$format" = LV2 ] && plugin=$lv2Uri
    session="$work/$format"

    # Ardour 7.3 itself now and then dies of a corrupted heap around an export, with its own synth
    # alone on the track too (see TESTING.md). The session is saved before the export, so after such
    # a crash (SIGABRT or SIGSEGV) a whole export file still leaves everything to check; when the
    # crash cut the file short, the export runs again, at most three times in all. Any other
    # failure, or a crash after a failed check, fails here.
    for attempt in 1 2 3; do
        status=0
        rm -rf "$session" "$work/$format.wav"
        runArdour create "$session" Quenvale "$format" "$plugin" "$work/$format.wav" || status=$?
        if ! crashed "$status" || grep -q "^FAIL:" "$work/step.log"; then
            break
        fi
        if "$helper" check "$work/$format.wav" "$seconds" > "$work/crashed-export-check.txt"; then
            echo "known: Ardour crashed (exit $status) as its export ended; the file it wrote is whole"
            status=0
            break
        fi
        echo "known: Ardour crashed (exit $status) during its export (attempt $attempt), leaving the file cut short"
    done
    if [ "$status" -ne 0 ]; then
        failures=$((failures + 1))
        continue
    fi
    "$helper" check "$work/$format.wav" "$seconds" || failures=$((failures + 1))
    runArdour reload "$session" Quenvale "$format" "$stateReader" || failures=$((failures + 1))
done

[ "$failures" -eq 0 ]
