#!/usr/bin/env bash
# The standalone app in real use, on the tests' virtual display and JACK server (CTest's fixtures,
# tests/Services.cmake), seen through its window and heard through jack_capture.
# Usage: test-standalone.sh APP CHECK_HELPER CASE [SCREENSHOT_FOLDER]
#   plays          it plays: a recording passes the recording checks
#   window         the window opens light, turns dark at a click on the theme toggle, quits through
#                  its close button and opens dark again; turned light and stopped with SIGTERM, it
#                  opens light. Its screenshots go into the folder: window-light.png, window-dark.png
#   device-lost    the JACK server dies under the playing app: the window says so; the server comes
#                  back and the app plays again by itself
#   no-server      the app starts with no JACK server: the window says so; once a server starts,
#                  the app plays
#   signals        for SIGTERM, SIGINT and SIGHUP: a change just before the signal and the window
#                  position are saved, and come back on a restart
#   damaged        a settings file cut in half: the app starts on defaults, keeps the damaged file
#                  and says where it went
# Prints what it measured; exits non-zero when a check fails.
set -euo pipefail

app=$(realpath "$1")
helper=$(realpath "$2")
case=$3
shotFolder=${4:-}
scripts=$(realpath "$(dirname "$0")")
recordSeconds=8

source "$scripts/lib/background.sh"
source "$scripts/lib/window.sh"

export HOME="$work/home"
settingsFile="$HOME/.config/Quenvale.settings"
appLog="$work/Quenvale.app.log"
appPid=""

# The shared JACK server. A case that stops it starts it again, and so does the end of the script
# if the case failed before that, for the tests after this one.
serverStopped=false
jackServer() {
    "$scripts/service.sh" "$1" jack "$QUENVALE_SERVICES" > /dev/null
    if [ "$1" = start ]; then serverStopped=false; else serverStopped=true; fi
}
trap 'stopBackground; if $serverStopped; then jackServer start; fi' EXIT

now() { date +%s.%N; }
since() { awk -v start="$1" -v end="$(now)" 'BEGIN { printf "%.2f", end - start }'; }

# Started the way a terminal starts it, with every signal's default in place (a script's background
# job would otherwise ignore SIGINT). Arguments go to the app. Returns once the editor has painted.
startApp() {
    env --default-signal=INT,HUP "$app" "$@" >> "$appLog" 2>&1 &
    appPid=$!
    pids+=("$appPid")
    waitFor 30 findWindow || fail "no Quenvale window appeared"
    waitFor 30 painted || fail "the window did not paint its editor: $(unpaintedReport)"
}
painted() { editorMostly "$lightBackground" || editorMostly "$darkBackground"; }
# What the window shows instead, kept as unpainted.png, and what each of the app's threads waits on.
unpaintedReport() {
    echo "light $(colourShare "$lightBackground" "$(editorArea)"), dark $(colourShare "$darkBackground" "$(editorArea)") of the editor area $(editorArea) of window $windowId;"
    keepShot unpainted.png
    ps -L -o tid=,stat=,wchan:24=,comm= -p "$appPid" | awk '{ printf " %s", $0 } END { print "" }'
}

# Started and playing, with the voices faded in (so the oscillator view shows its dots) and the
# pointer off the window.
startPlaying() {
    startApp
    waitFor 30 quenvalePlaysOnJack || fail "the app did not connect to JACK: $(bounded jack_lsp -c)"
    bounded xdotool mousemove 1399 799
    sleep 3
}

# Quits the app by a signal (TERM, INT, HUP) or by its window's close button (close) and waits for
# it to exit; sets quitSeconds to how long that took. Fails unless it exits with 0 and without an
# assertion or a leak report.
quitSeconds=""
quitApp() {
    local sentAt status=0 what="SIG$1"
    sentAt=$(now)
    if [ "$1" = close ]; then
        what="a click on the close button"
        clickCloseButton
    else
        kill "-$1" "$appPid"
    fi
    waitFor 20 eval "! kill -0 $appPid" || fail "the app did not quit within 20 s of $what"
    quitSeconds=$(since "$sentAt")
    wait "$appPid" || status=$?
    stopProcess "$appPid"
    appPid=""
    [ "$status" -eq 0 ] || fail "the app exited with status $status on $what"
    if withoutMissingMidiDevice < "$appLog" | "$appLogFilter" | grep -qE "JUCE Assertion failure|Leaked objects detected"; then
        fail "the app reported an assertion or a leak"
    fi
}

keepShot() {
    if [ -n "$shotFolder" ]; then
        mkdir -p "$shotFolder"
        cp "$shotFile" "$shotFolder/$1"
    fi
}

# The banners as they should be: the wrapper's strip alone, the device banner above it, the notice
# above it.
mutedStrip="$mutedStripHeight"
deviceStrip="$deviceBannerHeight $mutedStripHeight"
noticeStrip="$noticeBannerHeight $mutedStripHeight"

# Sets cpuPercent to the share of one core the app uses over the given seconds. (Not in a
# subshell, which would outlive the script if it were stopped meanwhile.)
cpuPercent=""
measureCpu() {
    local before
    before=$(cpuTicks "/proc/$appPid/stat")
    sleep "$1"
    cpuPercent=$(awk -v used=$(($(cpuTicks "/proc/$appPid/stat") - before)) -v seconds="$1" -v tick="$(getconf CLK_TCK)" \
        'BEGIN { printf "%.1f", 100 * used / tick / seconds }')
}

stoppedLines() { grep -c "^Quenvale: audio device stopped" "$appLog" || true; }

# The device banner appears; $1 is when the device went, $2 what happened then.
expectDeviceStrip() {
    waitFor 20 stripsAre "$deviceStrip" || fail "the window does not say that the device stopped (strips: $(strips))"
    echo "ok:   device strip shown $(since "$1") s after $2"
}

# Retries go by with the server away, quietly and without busy waiting.
expectQuietRetries() {
    measureCpu 6
    echo "ok:   CPU while retrying: $cpuPercent % of a core"
    [ "$(stoppedLines)" -eq 1 ] || fail "expected one stderr line about the stopped device, got $(stoppedLines)"
    stripsAre "$deviceStrip" || fail "the device strip went while the server was away (strips: $(strips))"
}

# The server has just started: the app plays again by itself, with no banner of its own.
expectPlayingAgain() {
    local serverAt
    serverAt=$(now)
    waitFor 30 quenvalePlaysOnJack || fail "the app did not connect within 30 s of the server's start"
    echo "ok:   playing $(since "$serverAt") s after the server started"
    waitFor 10 stripsAre "$mutedStrip" || fail "the device strip stayed once the device played (strips: $(strips))"
    echo "ok:   device strip gone $(since "$serverAt") s after the server started"
    # The voices fade in after the device starts.
    sleep 2
    recordAndCheck "$recordSeconds" || fail "the recording failed its checks"
    [ "$(stoppedLines)" -eq 1 ] || fail "expected one stderr line about the stopped device, got $(stoppedLines)"
    quitApp TERM
}

case "$case" in
    plays)
        "$helper" settings "$settingsFile"
        startPlaying
        recordAndCheck 5 || fail "the recording failed its checks"
        ;;

    window)
        # The default state, as the README's screenshots show it.
        "$helper" settings "$settingsFile" default
        startPlaying
        waitFor 20 mostlyColour "$lightBackground" || fail "the light background $lightBackground does not fill most of the window ($(colourShare "$lightBackground"))"
        keepShot window-light.png
        echo "ok:   light window, $(colourShare "$lightBackground") of it background"
        clickThemeToggle
        waitFor 10 mostlyColour "$darkBackground" || fail "a click on the theme toggle did not turn the window dark"
        quitApp close
        echo "ok:   dark at a click on the theme toggle; quit through the close button"

        startPlaying
        waitFor 20 mostlyColour "$darkBackground" || fail "the dark theme did not come back after a restart"
        keepShot window-dark.png
        echo "ok:   dark again after a restart, $(colourShare "$darkBackground") of it background"
        clickThemeToggle
        waitFor 10 mostlyColour "$lightBackground" || fail "a second click on the theme toggle did not turn the window light"
        # The app saves its state within a second of a change, so being stopped loses nothing.
        sleep 2
        quitApp TERM

        startApp
        waitFor 20 mostlyColour "$lightBackground" || fail "the light theme chosen before SIGTERM did not come back"
        echo "ok:   light again after SIGTERM and a restart"
        quitApp close
        ;;

    device-lost)
        "$helper" settings "$settingsFile"
        startPlaying
        waitFor 10 stripsAre "$mutedStrip" || fail "strips before the fault: $(strips), expected only the wrapper's ($mutedStrip)"
        heightBefore=$(windowHeight)
        measureCpu 4
        echo "ok:   playing, CPU $cpuPercent % of a core"

        # The framework asserts on the server's shutdown report; this test kills the server on purpose.
        appLogFilter=withoutJackServerShutdown
        jackServer crash
        expectDeviceStrip "$(now)" "the server died"
        # It takes room of its own: the window grows by it, and the editor below is whole.
        [ "$(windowHeight)" -eq $((heightBefore + deviceBannerHeight)) ] && editorMostly "$lightBackground" \
            || fail "the device strip covers the editor (window height $(windowHeight), was $heightBefore)"
        expectQuietRetries

        jackServer start
        expectPlayingAgain
        ;;

    no-server)
        jackServer stop
        "$helper" settings "$settingsFile"
        startedAt=$(now)
        startApp
        expectDeviceStrip "$startedAt" "the app started"
        expectQuietRetries

        jackServer start
        expectPlayingAgain
        ;;

    signals)
        for signal in TERM INT HUP; do
            # The settings hold no window position, so only a save at the quit can put it there.
            rm -rf "$HOME"
            "$helper" settings "$settingsFile"
            # With the periodic save an hour away, only the save at the quit can keep the change.
            startApp --state-check-interval-ms 3600000
            clickThemeToggle
            changedAt=$(now)
            darkMode=On
            expectedColour=$darkBackground
            # The background at the editor's top edge, where nothing else is drawn.
            waitFor 10 eval '[ "$(editorPixel 300 10)" = "$expectedColour" ]' || fail "SIG$signal: the click on the theme toggle did not take"
            "$helper" show "$settingsFile" > "$work/shown.txt" || fail "SIG$signal: the settings file cannot be read or holds no state"
            grep -q "^darkMode Off$" "$work/shown.txt" || fail "SIG$signal: the change was saved before the signal"
            position=$(windowPosition)
            beforeSignal=$(since "$changedAt")
            quitApp "$signal"
            echo "ok:   SIG$signal: theme changed $beforeSignal s before the signal, quit $quitSeconds s after it, exit status 0"

            "$helper" show "$settingsFile" > "$work/shown.txt" || fail "SIG$signal: the settings file cannot be read or holds no state"
            grep -q "^darkMode $darkMode$" "$work/shown.txt" \
                || fail "SIG$signal: the change before the signal was lost ($(grep darkMode "$work/shown.txt"), expected $darkMode)"
            [ "$(awk '/^window[XY] / { printf "%s%s", separator, $2; separator = "," }' "$work/shown.txt")" = "$position" ] \
                || fail "SIG$signal: window position $position not saved: $(grep window "$work/shown.txt" | tr '\n' ' ')"
            echo "ok:   SIG$signal: settings file holds darkMode $darkMode and the window position $position"

            startApp
            editorMostly "$expectedColour" || fail "SIG$signal: the theme did not come back on a restart"
            [ "$(windowPosition)" = "$position" ] || fail "SIG$signal: the window opened at $(windowPosition), not at $position"
            echo "ok:   SIG$signal: restart in that theme, at that position"
            quitApp TERM
        done
        ;;

    damaged)
        "$helper" settings "$settingsFile" dark
        size=$(stat -c %s "$settingsFile")
        head -c $((size / 2)) "$settingsFile" > "$work/half"
        cp "$work/half" "$settingsFile"

        startApp
        waitFor 10 stripsAre "$noticeStrip" || fail "the window does not say that the settings could not be read (strips: $(strips))"
        grep -q "The old file is kept as ~/.config/Quenvale.settings.damaged-" "$appLog" || fail "no word on stderr of where the damaged file went"
        damaged=$(cd "$HOME/.config" && ls -d Quenvale.settings.damaged-* 2>/dev/null || true)
        [ -n "$damaged" ] && [ "$(echo "$damaged" | wc -l)" -eq 1 ] || fail "no single damaged copy kept: $(ls "$HOME/.config")"
        cmp -s "$work/half" "$HOME/.config/$damaged" || fail "the kept copy differs from the damaged file"
        echo "ok:   damaged file kept byte for byte as $damaged, notice shown"
        editorMostly "$lightBackground" || fail "the app did not start on its default (light) theme"
        clickNoticeButton
        waitFor 10 stripsAre "$mutedStrip" || fail "the notice stayed after its OK button was clicked (strips: $(strips))"
        editorMostly "$lightBackground" || fail "the editor is not whole once the notice went"
        echo "ok:   notice gone at a click on its OK button"
        quitApp TERM
        "$helper" show "$settingsFile" > "$work/shown.txt" || fail "the new settings file cannot be read or holds no state"
        grep -q "^darkMode Off$" "$work/shown.txt" && ! grep -q "^stereoWidth 1.00$" "$work/shown.txt" \
            || fail "the new settings file does not hold the defaults: $(tr '\n' ' ' < "$work/shown.txt")"
        echo "ok:   started on defaults, and saved them"

        # The new file reads well: a restart shows no notice and moves nothing aside.
        startApp
        waitFor 10 stripsAre "$mutedStrip" || fail "a restart on a good file shows strips $(strips)"
        quitApp TERM
        [ "$(cd "$HOME/.config" && ls -d Quenvale.settings.damaged-* | wc -l)" -eq 1 ] || fail "a readable file was moved aside"
        cmp -s "$work/half" "$HOME/.config/$damaged" || fail "the kept copy changed"
        echo "ok:   restart on the new file: no notice, nothing more moved aside"
        ;;

    *)
        echo "unknown case: $case" >&2
        exit 2
        ;;
esac
echo "passed: $case"
