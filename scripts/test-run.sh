#!/usr/bin/env bash
# scripts/run.sh as a user on a machine without a display runs it, from a folder of their own, on a
# tree that is already built: it must leave a playable minute of drone, say what it wrote and how to
# play it, and exit 0; arguments after -- must reach the renderer.
# Usage: test-run.sh BUILD_FOLDER CHECK_HELPER
set -euo pipefail

build=$(realpath "$1")
helper=$(realpath "$2")
run=$(realpath "$(dirname "$0")/run.sh")

source "$(dirname "$0")/lib/background.sh"
source "$(dirname "$0")/lib/checks.sh"
startBackground
failures=0

runWithoutDisplay() {
    local status=0
    env -u DISPLAY -u WAYLAND_DISPLAY QUENVALE_BUILD_DIR="$build" "$run" "$@" > run.log 2>&1 || status=$?
    cat run.log
    if [ "$status" -ne 0 ]; then
        echo "FAIL: scripts/run.sh $* exited with $status"
        exit 1
    fi
}

mkdir "$work/user"
cd "$work/user"
runWithoutDisplay
expect "the file" "^Wrote $work/user/quenvale-drone\.wav: 60 s" run.log
expect "its seed and level" ", seed -?[0-9]+, peak -[0-9.]+ dBFS, RMS -[0-9.]+ dBFS" run.log
expect "how to play it" "aplay quenvale-drone\.wav .*play quenvale-drone\.wav" run.log
expect "how to render more" "scripts/run.sh -- --length" run.log
"$helper" check quenvale-drone.wav 60 || failures=$((failures + 1))

mkdir "$work/other"
cd "$work/other"
runWithoutDisplay -- --length 3 --output short.wav
expect "the file asked for" "^Wrote $work/other/short\.wav: 3 s" run.log
expect "how to play the file asked for" "aplay short\.wav" run.log
[ ! -e quenvale-drone.wav ] && echo "ok:   no default file" || { echo "FAIL: the default file was written too"; failures=$((failures + 1)); }
"$helper" check short.wav 3 || failures=$((failures + 1))

[ "$failures" -eq 0 ]
