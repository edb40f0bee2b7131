#!/usr/bin/env bash
# Fuzzes state restore (setStateInformation) with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer, starting from the saved-state corpus in tests/fuzz/corpus, for longer
# than the minute the test command gives it.
# Usage: scripts/fuzz.sh [seconds]   (default 600). New findings land in build/fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --tests
cmake --preset fuzz > /dev/null
cmake --build --preset fuzz
build/fuzz/tests/QuenvaleStateFuzzer -max_total_time="${1:-600}" -timeout=10 -print_final_stats=1 \
    -artifact_prefix=build/fuzz/findings/ build/fuzz/corpus-work tests/fuzz/corpus
