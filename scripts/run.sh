#!/usr/bin/env bash
# Does the main job: with a display, builds Quenvale (Release) and starts the app; without one,
# builds the renderer and renders a minute of the drone into quenvale-drone.wav in the current
# folder. Arguments after -- go to the app or to quenvale-render (there they override the defaults,
# for example -- --length 600 --output long.wav).
# QUENVALE_BUILD_DIR names a build folder that is already configured, to use instead of build/release.
set -euo pipefail

usage="Usage: scripts/run.sh [-- ARGUMENTS FOR THE APP OR FOR quenvale-render]"
if [ $# -gt 0 ]; then
    if [ "$1" != "--" ]; then
        echo "$usage" >&2
        exit 2
    fi
    shift
fi

here=$(pwd)
checkout=$(cd "$(dirname "$0")/.." && pwd)
cd "$checkout"

scripts/setup.sh

build=${QUENVALE_BUILD_DIR:-build/release}
if [ -z "${QUENVALE_BUILD_DIR:-}" ]; then
    cmake --preset release
fi
build=$(realpath "$build")

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    cmake --build "$build" --target Quenvale_Standalone
    exec "$build"/Quenvale_artefacts/*/Standalone/Quenvale "$@"
fi

# No display to open the window on: render the drone to a file instead.
cmake --build "$build" --target quenvale-render
render="$build/tools/quenvale-render"

output=quenvale-drone.wav
arguments=("$@")
for ((i = 0; i + 1 < ${#arguments[@]}; i++)); do
    if [ "${arguments[i]}" = "--output" ]; then
        output=${arguments[i + 1]}
    fi
done

cd "$here"
echo
echo "No display here (DISPLAY is not set), so Quenvale renders its drone to a file instead of opening its window."
"$render" --output quenvale-drone.wav --length 60 --fade-in 1 --fade-out 1 "$@"
echo
echo "Play it:       aplay $output    (or: play $output, from the sox package)"
echo "Louder:        scripts/run.sh -- --peak -1    (its highest sample at -1 dBFS)"
echo "Render more:   scripts/run.sh -- --length 600 --fade-out 10 --seed 7 --output long.wav"
echo "Every option:  $render --help    (see \"Rendering to a file\" in README.md)"
