#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every check: the thread-safety stress test
# under ThreadSanitizer, the real-time test under RealtimeSanitizer, a minute of fuzzing state
# restore, the standalone app's window under a virtual display, and the whole CTest suite. All of
# it runs on the JUCE named by QUENVALE_JUCE_DIR (JUCE 8; .ci/run sets it); with that set, a second
# tree then builds everything on Debian's JUCE 7.0.5 and runs the unit tests there.
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/setup-clang.sh
scripts/check-format.sh

jobs=$(nproc)

# Tests that need a display start a virtual one of their own. The others must not find one: with
# DISPLAY unset, JUCE tries ":0", which can be another test's virtual display, gone mid-test.
export DISPLAY=":65535"

# Optimised, but with JUCE's assertions and leak checks on (no NDEBUG), since the tests fail on them.
# No debug information: it would double the build time of every tree.
configure() {
    local tree=$1
    shift
    cmake -S . -B "build/$tree" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUENVALE_WARNINGS_AS_ERRORS=ON "$@"
}

configure test -DCMAKE_CXX_FLAGS_DEBUG="-O2"
cmake --build build/test

# The sanitizer trees build only the one target each runs; line tables keep their reports readable.
configure tsan -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DQUENVALE_SANITIZER=thread
cmake --build build/tsan --target QuenvaleStressTest
TSAN_OPTIONS="halt_on_error=1 exitcode=66" ctest --test-dir build/tsan -R ThreadSafetyStress --output-on-failure

# RealtimeSanitizer needs clang 22.
CC=clang-22 CXX=clang++-22 configure rtsan -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DQUENVALE_SANITIZER=realtime
cmake --build build/rtsan --target QuenvaleRealtimeTests
ctest --test-dir build/rtsan -L realtime --output-on-failure

scripts/fuzz.sh 60
scripts/check-window.sh

ctest --test-dir build/test --output-on-failure -j "$jobs"

if [ -n "${QUENVALE_JUCE_DIR:-}" ]; then
    # The fallback framework: everything compiles on Debian's JUCE 7.0.5 and the unit tests pass.
    env -u QUENVALE_JUCE_DIR cmake -S . -B build/juce7 -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DQUENVALE_WARNINGS_AS_ERRORS=ON -DCMAKE_CXX_FLAGS_DEBUG="-O2" -DQUENVALE_JUCE_DIR=
    cmake --build build/juce7
    ctest --test-dir build/juce7 -L "unit|render" --output-on-failure -j "$jobs"
fi
