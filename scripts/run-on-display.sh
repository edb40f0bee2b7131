#!/usr/bin/env bash
# Runs a command on a virtual X display of its own, for tests that need a window.
# Usage: run-on-display.sh COMMAND [ARGUMENTS...]
set -euo pipefail

source "$(dirname "$0")/lib/background.sh"

startXvfb

# A bare server knows none of the window manager's atoms. The framework only looks these up, then
# sets and reads window properties with them, which the server refuses; without the error handler
# the framework installs in an app, a test program dies of that. A window manager would make them.
for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE \
    _NET_WM_STATE _NET_WM_STATE_HIDDEN; do
    xprop -root -f QUENVALE_ATOM 32a -set QUENVALE_ATOM "$atom"
done
"$@"
