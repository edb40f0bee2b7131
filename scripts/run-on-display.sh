#!/usr/bin/env bash
# Runs a command on a virtual X display of its own, for tests that need a window.
# Usage: run-on-display.sh COMMAND [ARGUMENTS...]
# The display is stopped on exit, and the wait for it is bounded.
set -euo pipefail

work=$(mktemp -d)
xvfbPid=""

cleanUp()
{
    [ -n "$xvfbPid" ] && kill "$xvfbPid" 2>/dev/null || true
    [ -n "$xvfbPid" ] && wait "$xvfbPid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanUp EXIT

# -noreset keeps the atoms made below when their client leaves.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfbPid=$!

for _ in $(seq 40); do
    [ -s "$work/display" ] && break
    sleep 0.25
done

if [ ! -s "$work/display" ]; then
    echo "run-on-display: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi

export DISPLAY=":$(head -n 1 "$work/display")"

# A bare server knows none of the window manager's atoms. The framework only looks these up, then
# sets and reads window properties with them, which the server refuses; without the error handler
# the framework installs in an app, a test program dies of that. A window manager would make them.
for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE; do
    xprop -root -f QUENVALE_ATOM 32a -set QUENVALE_ATOM "$atom"
done
"$@"
