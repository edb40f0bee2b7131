#!/usr/bin/env bash
# The standalone app against faults in real use, on JACK's dummy backend under a virtual display.
# Usage: test-standalone-faults.sh APP CHECK_HELPER CASE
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
recordSeconds=8

source "$(dirname "$0")/lib/background.sh"
source "$(dirname "$0")/lib/window.sh"

export HOME="$work/home"
settingsFile="$HOME/.config/Quenvale.settings"
appLog="$work/Quenvale.app.log"
appPid=""

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

now() { date +%s.%N; }
since() { awk -v start="$1" -v end="$(now)" 'BEGIN { printf "%.2f", end - start }'; }

# Started the way a terminal starts it, with every signal's default in place (a script's background
# job would otherwise ignore SIGINT). Returns once the editor has painted.
startApp() {
    env --default-signal=INT,HUP "$app" >> "$appLog" 2>&1 &
    appPid=$!
    pids+=("$appPid")
    waitFor 30 findWindow || fail "no Quenvale window appeared"
    waitFor 30 painted || fail "the window did not paint its editor"
}
painted() { editorMostly "$lightBackground" || editorMostly "$darkBackground"; }

# Sends a signal and waits for the app to exit; sets quitSeconds to how long that took. Fails
# unless it exits with 0.
quitSeconds=""
signalApp() {
    local sentAt status=0
    sentAt=$(now)
    kill "-$1" "$appPid"
    waitFor 20 eval "! kill -0 $appPid" || fail "the app did not quit within 20 s of SIG$1"
    quitSeconds=$(since "$sentAt")
    wait "$appPid" || status=$?
    stopProcess "$appPid"
    appPid=""
    [ "$status" -eq 0 ] || fail "the app exited with status $status on SIG$1"
}

# The strips above the editor, top to bottom, by their heights in pixels: each is light yellow with
# a darker line at its foot, read down a column left of their texts. The wrapper's own "Audio input
# is muted" strip, 30 high, is always the last; the device strip is 30 high, the notice 48.
strips() {
    takeShot || return 1
    convert "$shotFile" -crop "1x$(windowHeight)+3+0" +repage txt:- | awk '
        /#FAFAD2/ { run++; next }
        /#B8860B/ { printf "%s%d", separator, run + 1; separator = " " }
        { run = 0 }
        END { print "" }'
}
stripsAre() { [ "$(strips)" = "$1" ]; }
# The strips as they should be: the wrapper's alone, the device strip above it, the notice above it.
mutedStrip="30"
deviceStrip="30 30"
noticeStrip="48 30"

# Records what the app plays and runs the usual recording checks on it. The voices fade in after
# the device starts, and the checks look at the middle of the recording.
recordAndCheck() {
    sleep 2
    rm -f "$work/recording.wav"
    timeout $((recordSeconds + 60)) jack_capture --daemon --recording-time "$recordSeconds" --bitdepth 32 "$work/recording.wav"
    "$helper" check "$work/recording.wav" "$recordSeconds" || fail "the recording failed its checks"
}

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

# Identity and time of the settings file as last written (it is written anew, then renamed).
settingsStamp() { stat -c '%i %y' "$settingsFile"; }

# The device strip appears; $1 is when the device went, $2 what happened then.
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

# The server has just started: the app plays again by itself, with no strip of its own.
expectPlayingAgain() {
    local serverAt
    serverAt=$(now)
    waitFor 30 quenvalePlaysOnJack || fail "the app did not connect within 30 s of the server's start"
    echo "ok:   playing $(since "$serverAt") s after the server started"
    waitFor 10 stripsAre "$mutedStrip" || fail "the device strip stayed once the device played (strips: $(strips))"
    echo "ok:   device strip gone $(since "$serverAt") s after the server started"
    recordAndCheck
    [ "$(stoppedLines)" -eq 1 ] || fail "expected one stderr line about the stopped device, got $(stoppedLines)"
    # The app quits first; on exit the server, started after it, would be stopped before it.
    signalApp TERM
}

case "$case" in
    device-lost)
        startJack
        startXvfb
        "$helper" settings "$settingsFile"
        startApp
        waitFor 30 quenvalePlaysOnJack || fail "the app did not connect to JACK"
        waitFor 10 stripsAre "$mutedStrip" || fail "strips before the fault: $(strips), expected only the wrapper's ($mutedStrip)"
        heightBefore=$(windowHeight)
        measureCpu 4
        echo "ok:   playing, CPU $cpuPercent % of a core"

        # The framework asserts on the server's shutdown report; this test kills the server on purpose.
        appLogFilter=withoutJackServerShutdown
        killJack
        expectDeviceStrip "$(now)" "the server died"
        # It takes room of its own: the window grows by it, and the editor below is whole.
        [ "$(windowHeight)" -eq $((heightBefore + 30)) ] && editorMostly "$lightBackground" \
            || fail "the device strip covers the editor (window height $(windowHeight), was $heightBefore)"
        expectQuietRetries

        startJack
        expectPlayingAgain
        ;;

    no-server)
        startXvfb
        export JACK_DEFAULT_SERVER="quenvale-test-$$"
        "$helper" settings "$settingsFile"
        startedAt=$(now)
        startApp
        expectDeviceStrip "$startedAt" "the app started"
        expectQuietRetries

        startJack
        expectPlayingAgain
        ;;

    signals)
        startJack
        startXvfb
        for signal in TERM INT HUP; do
            # The settings hold no window position, so only a save at the quit can put it there.
            rm -rf "$HOME"
            "$helper" settings "$settingsFile"
            startApp
            sleep 1.5 # past the periodic save's first check, which saves whatever the start changed
            darkMode=Off
            # The theme is toggled until a toggle is seen on screen before the periodic save writes
            # it, so that only the save at the quit can keep it.
            for attempt in 1 2 3 4 5; do
                stamp=$(settingsStamp)
                clickThemeToggle
                changedAt=$(now)
                if [ "$darkMode" = Off ]; then darkMode=On; else darkMode=Off; fi
                expectedColour=$([ "$darkMode" = On ] && echo "$darkBackground" || echo "$lightBackground")
                # The background at the editor's top edge, where nothing else is drawn.
                waitFor 10 eval '[ "$(editorPixel 300 10)" = "$expectedColour" ]' || fail "SIG$signal: the click on the theme toggle did not take"
                [ "$(settingsStamp)" = "$stamp" ] && break
                [ "$attempt" -lt 5 ] || fail "SIG$signal: the periodic save came first five times"
                echo "note: SIG$signal: the periodic save came first; toggling again"
            done
            position=$(windowPosition)
            beforeSignal=$(since "$changedAt")
            signalApp "$signal"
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
            signalApp TERM
        done
        ;;

    damaged)
        startJack
        startXvfb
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
        # The notice's "OK" button, at the right of the notice, which sits above the wrapper's strip.
        xdotool mousemove --window "$windowId" $(($(windowWidth) - 41)) $(($(windowHeight) - 501 - 30 - 24)) click 1
        waitFor 10 stripsAre "$mutedStrip" || fail "the notice stayed after its OK button was clicked (strips: $(strips))"
        editorMostly "$lightBackground" || fail "the editor is not whole once the notice went"
        echo "ok:   notice gone at a click on its OK button"
        signalApp TERM
        "$helper" show "$settingsFile" > "$work/shown.txt" || fail "the new settings file cannot be read or holds no state"
        grep -q "^darkMode Off$" "$work/shown.txt" && ! grep -q "^stereoWidth 1.00$" "$work/shown.txt" \
            || fail "the new settings file does not hold the defaults: $(tr '\n' ' ' < "$work/shown.txt")"
        echo "ok:   started on defaults, and saved them"

        # The new file reads well: a restart shows no notice and moves nothing aside.
        startApp
        waitFor 10 stripsAre "$mutedStrip" || fail "a restart on a good file shows strips $(strips)"
        signalApp TERM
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
