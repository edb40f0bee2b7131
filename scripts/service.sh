#!/usr/bin/env bash
# Starts or stops a service that the tests share, as a daemon that outlives this script: a virtual
# display (Xvfb on $DISPLAY, or on a free display when DISPLAY is empty, written to FOLDER/display)
# or a JACK server on the dummy backend ($JACK_DEFAULT_SERVER). Its pid and log are kept in FOLDER.
# CTest's fixtures call it (tests/Services.cmake); a test that kills the server on purpose
# ("crash") starts it again here.
# Usage: service.sh start|stop|crash display|jack FOLDER
set -euo pipefail

action=$1
service=$2
folder=$3
pidFile="$folder/$service.pid"
log="$folder/$service.log"
export JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1

source "$(dirname "$0")/lib/wait-for.sh"

program() { [ "$service" = display ] && echo Xvfb || echo jackd; }

# The pid of our service, if it runs (a pid file left by a killed run may name another process now).
runningPid() {
    local pid
    pid=$(cat "$pidFile" 2>/dev/null) || return 1
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "$(program)" ] && echo "$pid"
}

# A JACK server leaves its shared memory and its clients' semaphores in /dev/shm when it dies
# without stopping, or stops while a client is still connected. Its slot in JACK's registry is taken
# back by the next server of the same name.
removeJackFiles() {
    local uid
    uid=$(id -u)
    rm -f /dev/shm/jack_sem."${uid}_${JACK_DEFAULT_SERVER}"_* /dev/shm/jack_"${JACK_DEFAULT_SERVER}_${uid}"_*
}

stop() {
    local pid signal=${1:-TERM}
    if pid=$(runningPid); then
        kill "-$signal" "$pid"
        waitFor 10 eval "! kill -0 $pid" || kill -KILL "$pid"
    fi
    rm -f "$pidFile"
}

# A server of this tree's own (its display number and server name are the tree's) that a run cut
# short left behind with its pid file gone, as when the build folder was removed meanwhile.
stopLeftover() {
    local pattern
    if [ "$service" = display ]; then
        [ -n "${DISPLAY:-}" ] || return 0
        pattern="Xvfb $DISPLAY .*"
    else
        pattern="jackd --no-realtime -n $JACK_DEFAULT_SERVER .*"
    fi
    pkill -x -f "$pattern" || return 0
    waitFor 10 eval '! pgrep -x -f "$pattern"' || pkill -KILL -x -f "$pattern" || true
}

start() {
    # Whatever a run that was cut short left behind.
    stop
    stopLeftover
    mkdir -p "$folder"
    if [ "$service" = display ]; then
        rm -f "$folder/display"
        # -noreset keeps the atoms made below once their client leaves; -displayfd says when it is ready.
        setsid Xvfb ${DISPLAY:+"$DISPLAY"} -displayfd 3 -screen 0 1400x800x24 -nolisten tcp -noreset 3> "$folder/display" > "$log" 2>&1 < /dev/null &
    else
        removeJackFiles
        setsid jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 > "$log" 2>&1 < /dev/null &
    fi
    echo $! > "$pidFile"

    local ready=(jack_lsp)
    [ "$service" = display ] && ready=(test -s "$folder/display")
    if ! waitFor 10 "${ready[@]}"; then
        echo "$(program) did not start:" >&2
        cat "$log" >&2
        stop KILL
        exit 1
    fi

    # A bare X server knows none of the window manager's atoms. The framework only looks these up,
    # then sets and reads window properties with them, which the server refuses: an app logs each
    # refusal, and a test program without the framework's error handler dies of it.
    if [ "$service" = display ]; then
        export DISPLAY=":$(cat "$folder/display")"
        for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE \
            _NET_WM_STATE _NET_WM_STATE_HIDDEN; do
            xprop -root -f QUENVALE_ATOM 32a -set QUENVALE_ATOM "$atom"
        done
    fi
    echo "$(program) started (pid $(cat "$pidFile"))"
}

case "$action" in
    start) start ;;
    stop)
        stop
        if [ "$service" = jack ]; then
            removeJackFiles
        fi
        ;;
    # Killed the way a crash kills it: its files stay behind.
    crash) stop KILL ;;
    *)
        echo "Usage: service.sh start|stop|crash display|jack FOLDER" >&2
        exit 2
        ;;
esac
