#!/usr/bin/env bash
# Ardour headless (Debian's ardour7-lua or ardour8-lua, whichever the release has, on its
# "None (Dummy)" backend): the VST3 and then the LV2 as the instrument of a MIDI track, 15 s
# exported and checked like a recording, then the session loaded again and its parameters checked
# (tests/hosts/ardour-session.lua, run step by step by scripts/checks.py ardour-steps).
# Usage: test-ardour.sh LV2_FOLDER VST3_BUNDLE LV2_URI CHECK_HELPER STATE_READER
set -euo pipefail

lv2Folder=$(realpath "$1")
vst3Bundle=$(realpath "$2")
lv2Uri=$3
helper=$(realpath "$4")
stateReader=$(realpath "$5")
scripts=$(realpath "$(dirname "$0")")
hosts=$(realpath "$scripts/../tests/hosts")
seconds=15

source "$(dirname "$0")/lib/background.sh"
startBackground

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

# Each format's steps, and the verdicts on Ardour's known faults: scripts/lib/ardour_steps.py.
failures=0
for format in VST3 LV2; do
    echo "== $format"
    plugin=Quenvale
    [ "$format" = LV2 ] && plugin=$lv2Uri
    "$scripts/checks.py" ardour-steps "$ardour-lua" "$work" "$format" "$plugin" "$helper" "$stateReader" "$seconds" ||
        failures=$((failures + 1))
done

[ "$failures" -eq 0 ]
