#!/usr/bin/env bash
# Builds Quenvale (Release) and starts the standalone application.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUENVALE_BUILD_TESTS=OFF
cmake --build build/release --target Quenvale_Standalone

app=build/release/Quenvale_artefacts/Release/Standalone/Quenvale

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    # Without a display the renderer is the way to hear Quenvale.
    cmake --build build/release --target quenvale-render
    render=build/release/tools/quenvale-render
    echo "Quenvale is built ($app), but this machine has no display to open its window on (DISPLAY is not set)." >&2
    echo "Render the drone to a file instead, for example five minutes with a ten-second fade-out:" >&2
    echo "  $render --output drone.wav --length 300 --fade-out 10" >&2
    echo "($render --help lists every option.) Or start the app under a virtual display: xvfb-run $app" >&2
    echo "See \"Without a display\" in README.md." >&2
    exit 2
fi

exec "$app" "$@"
