#!/usr/bin/env bash
# The standalone app against faults in real use, on JACK's dummy backend under a virtual display.
# Usage: test-standalone-faults.sh APP CHECK_HELPER CASE
#   device-lost    the JACK server dies under the playing app: the window says so; the server comes
#                  back and the app plays again by itself
#   no-server      the app starts with no JACK server: the window says so; once a server starts,
#                  the app plays
#   signals        for SIGTERM, SIGINT and SIGHUP: a change just before the signal and the window
#                  position survive in the settings file and come back on a restart
#   damaged        a settings file cut in half: the app starts on defaults, keeps the damaged file
#                  and says where it went
# Prints what it measured; exits non-zero when a check fails.
set -euo pipefail

app=$(realpath "$1")
helper=$(realpath "$2")
case=$3
seconds=5

source "$(dirname "$0")/lib/background.sh"

export HOME="$work/home"
settingsFile="$HOME/.config/Quenvale.settings"
appLog="$work/Quenvale.app.log"
appPid=""
windowId=""
darkBackground="#474D5B"
bannerColour="#FAFAD2"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

now() { date +%s.%N; }
since() { awk -v start="$1" -v end="$(now)" 'BEGIN { printf "%.1f", end - start }'; }

startDisplay() {
    startXvfb
    # JUCE 8 reads the window manager's state atom, which a bare server lacks until a client makes it.
    xprop -root -f QUENVALE_ATOM 32a -set QUENVALE_ATOM _NET_WM_STATE
}

startApp() {
    "$app" >> "$appLog" 2>&1 &
    appPid=$!
    pids+=("$appPid")
    waitFor 30 findWindow || fail "no Quenvale window appeared"
}

findWindow() {
    windowId=$(xdotool search --name '^Quenvale$' 2> /dev/null | head -n 1)
    [ -n "$windowId" ]
}

windowGeometry() { xdotool getwindowgeometry "$windowId"; }
windowHeight() { windowGeometry | awk '/Geometry/ { split ($2, size, "x"); print size[2] }'; }

# Share (0 to 1) of the pixels of an area of the window (WIDTHxHEIGHT+X+Y, or the whole window)
# that have exactly the given colour.
colourShare() {
    local area=${2:-}
    import -window "$windowId" "$work/shot.png" 2> /dev/null || return 1
    if [ -n "$area" ]; then
        convert "$work/shot.png" -crop "$area" +repage "$work/shot.png"
    fi
    convert "$work/shot.png" -fill black +opaque "$1" -fill white -opaque "$1" -format "%[fx:mean]" info:
}
mostly() { [ "$(colourShare "$@" | awk '{ print ($1 > 0.5) }')" = 1 ]; }

# The editor fills the bottom 600 x 500 of the window; banners sit right above it.
bannerArea() { echo "600x$1+1+$(($(windowHeight) - 501 - $1))"; }
bannerShown() { mostly "$bannerColour" "$(bannerArea "$1")"; }
editorArea() { echo "600x500+1+$(($(windowHeight) - 501))"; }
editorMostly() { mostly "$1" "$(editorArea)"; }
bannerGone() { [ "$(windowHeight)" -le "$windowHeightWithoutBanners" ]; }

clickInEditor() {
    xdotool mousemove --window "$windowId" $((1 + $1)) $(($(windowHeight) - 501 + $2)) click 1
}

connected() { jack_lsp -c 2> /dev/null | grep -A2 "^system:playback_1" | grep -q "Quenvale"; }

recordAndCheck() {
    rm -f "$work/recording.wav"
    timeout $((seconds + 30)) jack_capture --daemon --recording-time "$seconds" --bitdepth 32 "$work/recording.wav"
    "$helper" check "$work/recording.wav" "$seconds" || fail "the recording after the device came back failed its checks"
}

stopApp() {
    stopProcess "$appPid" "${1:-TERM}"
    appPid=""
}

# User and system time the app has used so far, in clock ticks.
cpuTicks() { awk '{ print $14 + $15 }' "/proc/$appPid/stat"; }

stoppedLines() { grep -c "audio device stopped" "$appLog" || true; }

# The window of the app as the tests first see it, playing with no banner: 600 x 500 editor, the
# title bar and a 1-pixel border.
windowHeightWithoutBanners=0

case "$case" in
    device-lost)
        startJack
        startDisplay
        "$helper" settings "$settingsFile"
        startApp
        waitFor 30 connected || fail "the app did not connect to JACK"
        windowHeightWithoutBanners=$(windowHeight)

        killJack
        killedAt=$(now)
        waitFor 10 bannerShown 30 || fail "the window does not say that the device stopped"
        echo "ok:   banner shown $(since "$killedAt") s after the server died"
        [ "$(stoppedLines)" -eq 1 ] || fail "expected one stderr line about the stopped device, got $(stoppedLines)"

        # A few retries go by with the server away, quietly and without busy waiting.
        ticksBefore=$(cpuTicks)
        sleep 5
        echo "ok:   CPU while retrying: $(($(cpuTicks) - ticksBefore)) of $((5 * $(getconf CLK_TCK))) clock ticks in 5 s"
        [ "$(stoppedLines)" -eq 1 ] || fail "retries added stderr lines about the stopped device"

        startJack
        restartedAt=$(now)
        waitFor 20 connected || fail "the app did not reconnect within 20 s of the server's return"
        echo "ok:   playing again $(since "$restartedAt") s after the server came back"
        waitFor 5 bannerGone || fail "the banner stayed after the device came back"
        recordAndCheck
        ;;

    no-server)
        startDisplay
        export JACK_DEFAULT_SERVER="quenvale-test-$$"
        "$helper" settings "$settingsFile"
        startApp
        waitFor 10 bannerShown 30 || fail "the window does not say that there is no device"
        echo "ok:   banner shown with no server"
        windowHeightWithoutBanners=$(($(windowHeight) - 30))

        startJack
        startedAt=$(now)
        waitFor 20 connected || fail "the app did not connect within 20 s of the server's start"
        echo "ok:   playing $(since "$startedAt") s after the server started"
        waitFor 5 bannerGone || fail "the banner stayed once the device played"
        recordAndCheck
        [ "$(stoppedLines)" -eq 1 ] || fail "expected one stderr line about the stopped device, got $(stoppedLines)"
        ;;

    signals)
        startJack
        startDisplay
        x=40
        for signal in TERM INT HUP; do
            rm -rf "$HOME"
            "$helper" settings "$settingsFile"
            # Started the way a terminal starts it, with every signal's default in place.
            env --default-signal=INT,HUP "$app" >> "$appLog" 2>&1 &
            appPid=$!
            pids+=("$appPid")
            waitFor 30 findWindow || fail "no Quenvale window appeared"
            x=$((x + 37))
            xdotool windowmove "$windowId" "$x" 60
            waitFor 5 bash -c "xdotool getwindowgeometry $windowId | grep -q 'Position: $x,60'" || fail "the window did not move"
            sleep 1.5 # past the periodic save, so only the quit can save the change below

            clickInEditor 576 20
            sleep 0.15
            stopApp "$signal"
            "$helper" show "$settingsFile" > "$work/shown.txt" || fail "SIG$signal: the settings file cannot be read"
            grep -q "^darkMode On$" "$work/shown.txt" || fail "SIG$signal: the change 0.15 s before the signal was lost: $(grep darkMode "$work/shown.txt")"
            grep -q "^windowX $x$" "$work/shown.txt" && grep -q "^windowY 60$" "$work/shown.txt" \
                || fail "SIG$signal: window position not saved: $(grep window "$work/shown.txt" | tr '\n' ' ')"
            echo "ok:   SIG$signal: change 0.15 s before the signal and window position saved"

            startApp
            waitFor 20 editorMostly "$darkBackground" || fail "SIG$signal: the dark theme did not come back on a restart"
            windowGeometry | grep -q "Position: $x,60" || fail "SIG$signal: the window did not open where it was"
            echo "ok:   SIG$signal: restart is dark, at the saved position"
            stopApp
        done
        ;;

    damaged)
        startJack
        startDisplay
        "$helper" settings "$settingsFile"
        # A custom state first, so that defaults are told apart from it.
        startApp
        clickInEditor 576 20
        waitFor 10 editorMostly "$darkBackground" || fail "the theme toggle did not turn the window dark"
        stopApp
        "$helper" show "$settingsFile" | grep -q "^darkMode On$" || fail "the custom state was not saved"

        size=$(stat -c %s "$settingsFile")
        head -c $((size / 2)) "$settingsFile" > "$work/half"
        cp "$work/half" "$settingsFile"
        startApp
        waitFor 10 bannerShown 48 || fail "the window does not say that the settings could not be read"
        grep -q "The old file is kept as ~/.config/Quenvale.settings.damaged-" "$appLog" || fail "no word of where the damaged file went"
        damaged=$(ls "$HOME/.config/" | grep "^Quenvale.settings.damaged-" || true)
        [ "$(echo "$damaged" | wc -l)" -eq 1 ] && [ -n "$damaged" ] || fail "no damaged copy kept: $(ls "$HOME/.config")"
        cmp -s "$work/half" "$HOME/.config/$damaged" || fail "the kept copy differs from the damaged file"
        echo "ok:   damaged file kept as $damaged, banner shown"
        editorMostly "#F9F5F1" || fail "the app did not start on its default (light) theme"
        echo "ok:   started on defaults"
        stopApp
        "$helper" show "$settingsFile" | grep -q "^darkMode Off$" || fail "the new settings file does not hold the defaults"
        cmp -s "$work/half" "$HOME/.config/$damaged" || fail "the kept copy changed"
        [ "$(ls "$HOME/.config/" | grep -c "^Quenvale.settings.damaged-")" -eq 1 ] || fail "a readable file was moved aside"
        ;;

    *)
        echo "unknown case: $case" >&2
        exit 2
        ;;
esac
echo "passed: $case"
