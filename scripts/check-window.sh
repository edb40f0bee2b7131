#!/usr/bin/env bash
# End-to-end check of the standalone app under a virtual display, with no audio device: the window
# opens in the light theme, turns dark at a click on the theme toggle, quits cleanly through its
# close button and opens dark again on the next start; turned light again and then killed with
# SIGTERM, it opens light. Fails on a JUCE assertion or leak report.
# With a folder as argument the app plays on a dummy JACK server of the check's own, so its oscillator
# view shows dots, and the two screenshots are kept there (window-light.png, window-dark.png).
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/lib/app-log.sh

app=${QUENVALE_APP:-build/test/Quenvale_artefacts/Debug/Standalone/Quenvale}
keepShotsIn=${1:-}
appPid=""

source scripts/lib/background.sh
source scripts/lib/window.sh

fail()
{
    echo "check-window: $*" >&2
    [ -f "$work/app.log" ] && grep -v "BadAtom" "$work/app.log" >&2 || true
    exit 1
}

# The wrapper reads ~/.config/Quenvale.settings. For the screenshots the app plays on a JACK
# server of our own, so the oscillator view shows its dots; otherwise empty device names open no
# audio device.
export HOME="$work/home"
mkdir -p "$HOME/.config"
if [ -n "$keepShotsIn" ]; then
    startJack
    deviceSetup='<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system" audioDeviceRate="48000.0" audioDeviceBufferSize="1024"/>'
else
    deviceSetup='<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="" audioInputDeviceName=""/>'
fi
cat > "$HOME/.config/Quenvale.settings" <<SETTINGS
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    $deviceSetup
  </VALUE>
</PROPERTIES>
SETTINGS

startXvfb

startApp()
{
    "$app" >"$work/app.log" 2>&1 &
    appPid=$!
    pids+=("$appPid")
    waitFor 30 findWindow || fail "no Quenvale window appeared"
    if [ -n "$keepShotsIn" ]; then
        waitFor 30 quenvalePlaysOnJack || fail "the app did not connect to JACK"
        # A few frames of the oscillator view, so the voices have faded in.
        sleep 3
    fi
}

quitApp()
{
    # The close button of the window's own title bar.
    xdotool mousemove --window "$windowId" $(($(windowWidth) - 18)) 14 click 1
    waitFor 20 eval "! kill -0 $appPid" || fail "the app did not quit within 20 s"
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
    waitFor 20 eval "! kill -0 $appPid" || fail "the app did not stop on SIGTERM within 20 s"
    wait "$appPid" 2>/dev/null || true
    appPid=""
}

startApp
waitFor 20 mostlyColour "$lightBackground" || fail "the light background $lightBackground does not fill most of the window ($(colourShare "$lightBackground"))"
echo "check-window: light window, $(colourShare "$lightBackground") of it background"
cp "$shotFile" "$work/window-light.png"

clickThemeToggle
waitFor 10 mostlyColour "$darkBackground" || fail "a click on the theme toggle did not turn the window dark"
quitApp

startApp
waitFor 20 mostlyColour "$darkBackground" || fail "the dark theme did not come back after a restart"
echo "check-window: dark again after a restart, $(colourShare "$darkBackground") of it background"
cp "$shotFile" "$work/window-dark.png"

# The app saves its state within a second of a change, so being killed loses nothing.
clickThemeToggle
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
