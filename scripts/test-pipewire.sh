#!/usr/bin/env bash
# The standalone app on PipeWire with WirePlumber, the sound server of today's desktops, heard
# through a null sink's monitor. The server is the script's own: headless, in a private runtime
# folder, so it never meets a user's, and stopped with everything else on exit.
# Usage: test-pipewire.sh APP CHECK_HELPER CASE
#   first-start  no settings file: the app picks its device by itself, ALSA's default device,
#                which PipeWire's ALSA plug-in routes to the server, and plays from the start
#   jack         a settings file naming JACK's "system" device; the app runs on PipeWire's JACK
#                library (pw-jack) and plays
#   not-running  no PipeWire server, though its ALSA plug-in makes it ALSA's default device, and the
#                tests' JACK server up (CTest's fixture): the app, with no settings file, finds
#                JACK by itself and plays there from the start
#   soak-rtkit, soak-without-rtkit
#                a first start beside a busy loop on every core, the server and the app run as a
#                desktop user without a real-time limit, with RTKit on a private system bus or with
#                no system bus: the recording of QUENVALE_SOAK_SECONDS (180) has no dropout with
#                RTKit; without it every dropout is listed, and none may last past two periods
# Prints what it measured; exits non-zero when a check fails.
set -euo pipefail

app=$(realpath "$1")
checkHelper=$(realpath "$2")
case=$3
scripts=$(realpath "$(dirname "$0")")
recordSeconds=5
sink=quenvale-test-sink
soakSeconds=${QUENVALE_SOAK_SECONDS:-180}
# Prefixes the server's and the app's commands.
asUser=()
# A long recording is heard for every dropout, a short one by all the recording checks.
listGaps=false
# Without real-time priority a busy machine can hold the audio thread past a period (42.7 ms at the
# first start's 2048 frames); it must be back by the next. Empty: no dropout at all.
longestGapMs=

source "$scripts/lib/background.sh"
startBackground

# The server, its clients and the app find each other, and their configuration, only in here. The
# app's settings file is $HOME/.config/Quenvale.settings.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime"
unset PIPEWIRE_REMOTE PIPEWIRE_RUNTIME_DIR DBUS_SESSION_BUS_ADDRESS
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME/pipewire/pipewire.conf.d" "$XDG_CONFIG_HOME/pipewire/jack.conf.d" \
    "$XDG_CONFIG_HOME/wireplumber/main.lua.d" "$XDG_CONFIG_HOME/wireplumber/bluetooth.lua.d" \
    "$XDG_CONFIG_HOME/wireplumber/wireplumber.conf.d"
settingsFile="$HOME/.config/Quenvale.settings"
appLog="$work/Quenvale.app.log"

# A null sink is the sound card. There is no D-Bus session here, and the server needs none.
cat > "$XDG_CONFIG_HOME/pipewire/pipewire.conf.d/quenvale-test.conf" << EOF
context.properties = { support.dbus = false }
context.objects = [
    { factory = adapter
        args = {
            factory.name = support.null-audio-sink
            node.name = $sink
            media.class = Audio/Sink
            object.linger = true
            audio.position = [ FL FR ]
        }
    }
]
EOF
# WirePlumber 0.4 exits at its start when the device reservation or the Flatpak portal cannot reach
# a session bus; neither serves here. The monitors stay off, so a developer's own sound cards,
# cameras and Bluetooth devices are left to the user's server. These files sort after the
# configuration they change and before the 90-enable-all.lua that acts on it.
cat > "$XDG_CONFIG_HOME/wireplumber/main.lua.d/51-quenvale-test.lua" << EOF
alsa_monitor.enabled = false
v4l2_monitor.enabled = false
libcamera_monitor.enabled = false
default_access.properties["enable-flatpak-portal"] = false
EOF
echo "bluez_monitor.enabled = false" > "$XDG_CONFIG_HOME/wireplumber/bluetooth.lua.d/51-quenvale-test.lua"
# WirePlumber 0.5 (Debian 13) reads no Lua configuration: the same in its own form. Each version
# ignores the other's files.
cat > "$XDG_CONFIG_HOME/wireplumber/wireplumber.conf.d/51-quenvale-test.conf" << EOF
wireplumber.profiles = {
    main = {
        monitor.alsa = disabled
        monitor.alsa-midi = disabled
        monitor.bluez = disabled
        monitor.bluez-midi = disabled
        monitor.v4l2 = disabled
        monitor.libcamera = disabled
        support.dbus = disabled
        support.reserve-device = disabled
        support.portal-permissionstore = disabled
    }
}
EOF
# jackd calls the sound card "system", and so do the app's settings; PipeWire's JACK library names
# ports after their node unless told to call the default sink so.
echo "jack.properties = { jack.default-as-system = true }" > "$XDG_CONFIG_HOME/pipewire/jack.conf.d/quenvale-test.conf"

# What the server said, kept out of the way unless the test fails.
showServerLogs() {
    for log in "$work"/pipewire.log "$work"/wireplumber.log; do
        if [ -s "$log" ]; then
            echo "Output of $(basename "$log" .log):"
            cat "$log"
        fi
    done
}
trap 'status=$?; if [ "$status" -ne 0 ]; then showServerLogs; fi; stopBackground' EXIT

# The sink is there and WirePlumber has made it the default: streams that name no target go to it.
sinkIsDefault() { bounded pw-metadata -n default 0 default.audio.sink 2>/dev/null | grep -F "\"name\":\"$sink\"" > /dev/null; }

# Without DISPLAY the server loads no X11 bell module, and WirePlumber asks no X server for a bus.
startServer() {
    "${asUser[@]}" env -u DISPLAY pipewire > "$work/pipewire.log" 2>&1 &
    pids+=($!)
    waitFor 10 test -S "$XDG_RUNTIME_DIR/pipewire-0" || fail "PipeWire did not open its socket"
    "${asUser[@]}" env -u DISPLAY wireplumber > "$work/wireplumber.log" 2>&1 &
    pids+=($!)
    waitFor 10 sinkIsDefault || fail "WirePlumber did not make $sink the default sink"
}

appPid=""
# Arguments go before the app (pw-jack); it starts the way a terminal starts it.
startApp() {
    "${asUser[@]}" env --default-signal=INT,HUP "$@" "$app" >> "$appLog" 2>&1 &
    appPid=$!
    pids+=("$appPid")
}

# True once a PipeWire port that the extended regular expression $1 names feeds the sink's left
# input, or the app feeds the JACK server's first playback port. The last grep of each check reads
# all it is given: one that stopped early could fail the lister under pipefail.
feedsSink() { bounded pw-link --links 2>/dev/null | grep -A2 -x "$sink:playback_FL" | grep -E "\|<- ($1)\$" > /dev/null; }
playsOnJack() { bounded jack_lsp -c 2>/dev/null | grep -A2 -x "system:playback_1" | grep -F "Quenvale:out_1" > /dev/null; }

# The app plays through the port $1 names (what its path calls it), and what the sink's monitor
# hears of it passes the recording checks and the level checks.
expectPlaying() {
    waitFor 30 feedsSink "$1" || fail "the app's $1 does not feed the sink: $(bounded pw-link --links)"
    echo "ok:   playing through $1"
    # The voices fade in after the device starts.
    sleep 3
    local recording="$work/recording.wav" status=0
    # pw-record stops at an interrupt, so the file is whole; it starts some tens of milliseconds
    # into its time.
    timeout --signal=INT "$recordSeconds.2" pw-record --target "$sink" -P "{ stream.capture.sink = true }" --format f32 "$recording" \
        || status=$?
    [ "$status" -eq 124 ] || fail "pw-record stopped by itself with status $status"
    local checks=0
    if $listGaps; then
        "$checkHelper" gaps "$recording" "$recordSeconds" $longestGapMs || checks=1
    else
        "$checkHelper" check "$recording" "$recordSeconds" || checks=1
        "$checkHelper" levels "$recording" || checks=1
    fi
    [ "$checks" -eq 0 ] || fail "the recording failed its checks"
}

# Quits the app by SIGTERM: it must exit with 0 within 20 s.
quitApp() {
    local status=0
    kill -TERM "$appPid"
    waitFor 20 eval "! kill -0 $appPid" || fail "the app did not quit within 20 s of SIGTERM"
    wait "$appPid" || status=$?
    stopProcess "$appPid"
    [ "$status" -eq 0 ] || fail "the app exited with status $status on SIGTERM"
    echo "ok:   quit on SIGTERM"
}

# A private system bus with polkit and RTKit, as a desktop has, found by the address in the
# environment. Every program of the test reaches it in place of the machine's own.
startRealtimeKit() {
    # polkitd and rtkit-daemon drop to users of their own, who must reach the socket.
    chmod o+x "$work"
    cat > "$work/system-bus.conf" << EOF
<busconfig>
  <type>system</type>
  <listen>unix:path=$work/system-bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
EOF
    dbus-daemon --nofork --config-file="$work/system-bus.conf" > "$work/dbus-daemon.log" 2>&1 &
    pids+=($!)
    waitFor 10 test -S "$work/system-bus" || fail "dbus-daemon did not open its socket"
    /usr/lib/polkit-1/polkitd --no-debug > "$work/polkitd.log" 2>&1 &
    pids+=($!)
    waitFor 10 ownedOnSystemBus org.freedesktop.PolicyKit1 || fail "polkitd did not come on the bus: $(cat "$work/polkitd.log")"
    /usr/libexec/rtkit-daemon --stderr --no-limit-resources > "$work/rtkit.log" 2>&1 &
    pids+=($!)
    waitFor 10 ownedOnSystemBus org.freedesktop.RealtimeKit1 || fail "rtkit-daemon did not come on the bus: $(cat "$work/rtkit.log")"
}
ownedOnSystemBus() {
    bounded dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep "boolean true" > /dev/null
}

# A busy loop on every core, at the user's normal priority.
loadEveryCore() {
    for ((core = 0; core < $(nproc); core++)); do
        "${asUser[@]}" bash -c 'while :; do :; done' &
        pids+=($!)
    done
}

# The device stopped at some point: the app's one line on stderr says so.
deviceStopped() { grep -q "^Quenvale: audio device stopped" "$appLog"; }

case "$case" in
    soak-*)
        # Root, to run polkit and RTKit and be granted by them, but like a desktop user otherwise:
        # no real-time limit, and not the capability that overrides it.
        [ "$(id -u)" -eq 0 ] || { echo "skipped: the soak runs as root, to start polkit and RTKit"; exit 77; }
        asUser=(prlimit --rtprio=0 setpriv --inh-caps=-sys_nice --bounding-set=-sys_nice --)
        export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/system-bus"
        if [ "$case" = soak-rtkit ]; then
            startRealtimeKit
            echo "ok:   polkit and RTKit on a private system bus"
        else
            longestGapMs=100
        fi
        recordSeconds=$soakSeconds
        listGaps=true
        ;;
esac

if [ "$case" != not-running ]; then
    startServer
    echo "ok:   PipeWire $(pipewire --version | sed -n 's/^Linked with libpipewire //p') and WirePlumber up, $sink the default sink"
fi

case "$case" in
    first-start)
        [ ! -e "$settingsFile" ] || fail "a settings file is there before the first start"
        startApp
        # PipeWire 1.4 (Debian 13) names the ALSA plug-in's stream after the app, 0.3 (Debian 12)
        # does not.
        expectPlaying "(ALSA Playback|alsa_playback\.Quenvale):output_FL"
        ! deviceStopped || fail "the device stopped on the way"
        # The server's own rate, so it resamples nothing, and the long buffer of a first start.
        "$scripts/checks.py" stream-latency "ALSA Playback|alsa_playback\.Quenvale" 2048/48000 || fail "the first start's latency"
        quitApp
        ;;

    jack)
        "$checkHelper" settings "$settingsFile"
        startApp pw-jack
        expectPlaying "Quenvale:out_1"
        quitApp
        ;;

    not-running)
        startApp
        waitFor 30 playsOnJack || fail "the app did not connect to JACK: $(bounded jack_lsp -c)"
        echo "ok:   playing on JACK"
        # Long enough for the app to notice a device that does not call back.
        sleep 2
        ! deviceStopped || fail "the device stopped on the way"
        quitApp
        ;;

    soak-rtkit | soak-without-rtkit)
        loadEveryCore
        echo "ok:   a busy loop on each of $(nproc) cores"
        startApp
        expectPlaying "(ALSA Playback|alsa_playback\.Quenvale):output_FL"
        # The framework names no thread here (its names are too long for Linux), so the app's
        # audio thread is the one at the priority it asks for; PipeWire's threads in it ask for
        # another.
        granted=none
        [ "$case" = soak-rtkit ] && granted=rtkit
        "$scripts/checks.py" app-threads "$appPid" "$(pgrep -x -n pipewire)" "$granted" || fail "the app's threads"
        ! deviceStopped || fail "the device stopped on the way"
        quitApp
        ;;

    *)
        echo "unknown case: $case" >&2
        exit 2
        ;;
esac
echo "passed: $case"
