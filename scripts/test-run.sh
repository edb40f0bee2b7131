#!/usr/bin/env bash
# scripts/run.sh as a user on a machine without a display runs it, from a folder of their own, on a
# tree that is already built: it must leave a playable minute of drone, say what it wrote and how to
# play it, and exit 0; arguments after -- must reach the renderer.
# Usage: test-run.sh BUILD_FOLDER CHECK_HELPER
set -euo pipefail

build=$(realpath "$1")
helper=$(realpath "$2")
scripts=$(realpath "$(dirname "$0")")

source "$scripts/lib/background.sh"
startBackground

# Runs scripts/run.sh in the folder $1, its output in run.log there.
runWithoutDisplay() {
    mkdir "$1"
    cd "$1"
    shift
    local status=0
    env -u DISPLAY -u WAYLAND_DISPLAY QUENVALE_BUILD_DIR="$build" "$scripts/run.sh" "$@" > run.log 2>&1 || status=$?
    cat run.log
    [ "$status" -eq 0 ] || fail "scripts/run.sh $* exited with $status"
}

runWithoutDisplay "$work/user"
runWithoutDisplay "$work/other" -- --length 3 --output short.wav

failures=0
"$scripts/checks.py" run-without-display "$work" || failures=$((failures + 1))
"$helper" check "$work/user/quenvale-drone.wav" 60 || failures=$((failures + 1))
"$helper" check "$work/other/short.wav" 3 || failures=$((failures + 1))
[ "$failures" -eq 0 ]
