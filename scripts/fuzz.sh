#!/usr/bin/env bash
# Fuzzes state restore (setStateInformation) with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer, starting from the saved-state corpus in tests/fuzz/corpus.
# Usage: scripts/fuzz.sh [seconds]   (default 60). New findings land in build/fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
scripts/setup.sh
scripts/setup-clang.sh

CC=clang-22 CXX=clang++-22 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
    -DCMAKE_CXX_FLAGS="-DJUCE_CHECK_MEMORY_LEAKS=0" -DQUENVALE_SANITIZER="fuzzer-no-link,address,undefined" \
    -DQUENVALE_WARNINGS_AS_ERRORS=ON
cmake --build build/fuzz --target QuenvaleStateFuzzer

work=build/fuzz/corpus-work
mkdir -p "$work" build/fuzz/findings
build/fuzz/tests/QuenvaleStateFuzzer -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix=build/fuzz/findings/ "$work" tests/fuzz/corpus 2>&1 | grep -v '^JUCE Assertion failure' | tail -20
