#!/usr/bin/env bash
# End-to-end check of the standalone app under a virtual display, with no audio device: the window
# opens in the light theme, turns dark at a click on the theme toggle, quits cleanly through its
# close button and opens dark again on the next start; turned light again and then killed with
# SIGTERM, it opens light. Fails on a JUCE assertion or leak report.
# With a folder as argument it keeps the two screenshots there (window-light.png, window-dark.png).
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/lib/app-log.sh

app=${QUENVALE_APP:-build/test/Quenvale_artefacts/Debug/Standalone/Quenvale}
keepShotsIn=${1:-}
lightBackground="#F9F5F1"
darkBackground="#474D5B"

work=$(mktemp -d)
xvfbPid=""
appPid=""

cleanUp()
{
    [ -n "$appPid" ] && kill "$appPid" 2>/dev/null || true
    [ -n "$xvfbPid" ] && kill "$xvfbPid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanUp EXIT

fail()
{
    echo "check-window: $*" >&2
    [ -f "$work/app.log" ] && grep -v "BadAtom" "$work/app.log" >&2 || true
    exit 1
}

# Polls a condition for up to $1 seconds.
waitFor()
{
    local seconds=$1
    shift
    for _ in $(seq $((seconds * 4))); do
        if "$@"; then return 0; fi
        sleep 0.25
    done
    return 1
}

# The wrapper reads ~/.config/Quenvale.settings; empty device names open no audio device.
export HOME="$work/home"
mkdir -p "$HOME/.config"
cat > "$HOME/.config/Quenvale.settings" <<'SETTINGS'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="ALSA" audioOutputDeviceName="" audioInputDeviceName=""/>
  </VALUE>
</PROPERTIES>
SETTINGS

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfbPid=$!
waitFor 10 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"

windowId=""
findWindow() { windowId=$(xdotool search --name '^Quenvale$' 2>/dev/null | head -n 1) && [ -n "$windowId" ]; }

# Share (0 to 1) of the window's pixels that have exactly the given colour, in a new screenshot.
shotFile="$work/shot.png"
colourShare()
{
    import -window "$windowId" "$shotFile" 2>/dev/null || return 1
    convert "$shotFile" -fill black +opaque "$1" -fill white -opaque "$1" -format "%[fx:mean]" info:
}
mostlyColour() { [ "$(colourShare "$1" | awk '{ print ($1 > 0.5) }')" = 1 ]; }

startApp()
{
    "$app" >"$work/app.log" 2>&1 &
    appPid=$!
    waitFor 30 findWindow || fail "no Quenvale window appeared"
}

# The editor fills the bottom 600 x 500 of the window, inside a 1-pixel border.
clickInEditor()
{
    local height
    height=$(xdotool getwindowgeometry "$windowId" | awk '/Geometry/ { split ($2, size, "x"); print size[2] }')
    xdotool mousemove --window "$windowId" $((1 + $1)) $((height - 501 + $2)) click 1
}

quitApp()
{
    local width
    width=$(xdotool getwindowgeometry "$windowId" | awk '/Geometry/ { split ($2, size, "x"); print size[1] }')
    # The close button of the window's own title bar.
    xdotool mousemove --window "$windowId" $((width - 18)) 14 click 1
    waitFor 20 bash -c "! kill -0 $appPid 2>/dev/null" || fail "the app did not quit within 20 s"
    local status=0
    wait "$appPid" || status=$?
    appPid=""
    [ "$status" -eq 0 ] || fail "the app exited with status $status"
    if withoutMissingMidiDevice < "$work/app.log" | grep -qE "JUCE Assertion failure|Leaked objects detected"; then
        fail "the app reported an assertion or a leak"
    fi
}

terminateApp()
{
    kill -TERM "$appPid"
    waitFor 20 bash -c "! kill -0 $appPid 2>/dev/null" || fail "the app did not stop on SIGTERM within 20 s"
    wait "$appPid" 2>/dev/null || true
    appPid=""
}

startApp
waitFor 20 mostlyColour "$lightBackground" || fail "the light background $lightBackground does not fill most of the window ($(colourShare "$lightBackground"))"
echo "check-window: light window, $(colourShare "$lightBackground") of it background"
cp "$shotFile" "$work/window-light.png"

clickInEditor 576 20
waitFor 10 mostlyColour "$darkBackground" || fail "a click on the theme toggle did not turn the window dark"
quitApp

startApp
waitFor 20 mostlyColour "$darkBackground" || fail "the dark theme did not come back after a restart"
echo "check-window: dark again after a restart, $(colourShare "$darkBackground") of it background"
cp "$shotFile" "$work/window-dark.png"

# The app saves its state within a second of a change, so being killed loses nothing.
clickInEditor 576 20
waitFor 10 mostlyColour "$lightBackground" || fail "a second click on the theme toggle did not turn the window light"
sleep 2
terminateApp

startApp
waitFor 20 mostlyColour "$lightBackground" || fail "the light theme chosen before SIGTERM did not come back"
echo "check-window: light again after SIGTERM and a restart"
quitApp

if [ -n "$keepShotsIn" ]; then
    mkdir -p "$keepShotsIn"
    cp "$work/window-light.png" "$work/window-dark.png" "$keepShotsIn/"
fi

echo "check-window: passed"
