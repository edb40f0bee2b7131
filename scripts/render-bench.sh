#!/usr/bin/env bash
# Builds quenvale-render (Release) and reports its speed and peak memory for a short and a ten
# times longer render of all 50 voices: the memory should not grow with the length.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

cmake --preset release > /dev/null
cmake --build build/release --target quenvale-render

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

for seconds in 60 600; do
    /usr/bin/time -f "peak memory: %M KiB" build/release/tools/quenvale-render \
        --output "$out/bench.wav" --length "$seconds" --numVoices 50 --seed 1
done
