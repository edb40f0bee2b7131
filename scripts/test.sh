#!/usr/bin/env bash
# Installs what is missing, then builds and tests every tree of CMakePresets.json with warnings as
# errors: the test tree with the whole CTest suite, the thread-safety stress test under
# ThreadSanitizer, the real-time test under RealtimeSanitizer, a minute of fuzzing state restore,
# the unit and render tests on Debian's JUCE 7.0.5, the engine's tests built for arm64 and run
# through qemu-user, and last the Debian package, installed on this machine and purged. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --tests
scripts/check-format.sh

# Tests that need a display get CTest's virtual one. The others must not find one: with DISPLAY
# unset, JUCE tries ":0".
export DISPLAY=":65535"

# The package goes last: while it is installed, a test of another tree would find a second Quenvale
# in /usr/lib.
for preset in test tsan rtsan fuzz juce7 arm64 package; do
    /usr/bin/time -f "test.sh: the $preset tree took %e s, %U s user and %S s system CPU" \
        cmake --workflow --preset "$preset"
done
