#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every check: the thread-safety stress test
# under ThreadSanitizer, the real-time test under RealtimeSanitizer, a minute of fuzzing state
# restore, the standalone app's window under a virtual display, and last the whole CTest suite.
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/setup-clang.sh
scripts/check-format.sh

jobs=$(nproc)

# Optimised, but with JUCE's assertions and leak checks on (no NDEBUG), since the tests fail on them.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O2 -g" \
    -DQUENVALE_WARNINGS_AS_ERRORS=ON
cmake --build build/test

cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DQUENVALE_SANITIZER=thread -DQUENVALE_WARNINGS_AS_ERRORS=ON
cmake --build build/tsan --target QuenvaleStressTest
TSAN_OPTIONS="halt_on_error=1 exitcode=66" ctest --test-dir build/tsan -R ThreadSafetyStress --output-on-failure

# RealtimeSanitizer needs clang 22; JUCE 7 builds with it thanks to delayed template parsing.
CC=clang-22 CXX=clang++-22 cmake -S . -B build/rtsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DQUENVALE_SANITIZER=realtime -DQUENVALE_WARNINGS_AS_ERRORS=ON
cmake --build build/rtsan --target QuenvaleRealtimeTests
ctest --test-dir build/rtsan -L realtime --output-on-failure

scripts/fuzz.sh 60
scripts/check-window.sh

ctest --test-dir build/test --output-on-failure -j "$jobs"
