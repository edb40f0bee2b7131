#!/usr/bin/env bash
# Installs, from Debian's packages only, what building and running Quenvale need, and fetches JUCE 8
# from Debian's archive (scripts/lib/fetch-juce.sh). With --tests, also what the tests need: the
# test frameworks, clang 22 for the sanitizer builds, the arm64 cross compiler and emulator, the
# virtual display, JACK and the hosts.
set -euo pipefail

source "$(dirname "$0")/lib/packages.sh"

packages=(
    build-essential dpkg-dev cmake ninja-build ccache pkg-config git
    # Debian 12's JUCE 7.0.5: the fallback framework, and it pulls in the libraries JUCE 8 needs too.
    juce-modules-source lv2-dev libjack-jackd2-dev libx11-dev
    # The man pages, made from the programs' --help; file lets CPack find the binaries whose
    # libraries become the Debian package's dependencies.
    help2man file
)

# The font is fetched with npm at configure time; any npm on the PATH will do.
if ! command -v npm >/dev/null 2>&1; then
    packages+=(npm)
fi

if [ "${1:-}" = "--tests" ]; then
    packages+=(
        libgtest-dev libbenchmark-dev clang-format time
        # RealtimeSanitizer and libFuzzer, from Debian's security suite.
        clang-22 libclang-rt-22-dev
        # The engine's tests built for arm64 and run through emulation; JUCE's core links zlib.
        g++-aarch64-linux-gnu qemu-user zlib1g-dev:arm64
        jackd2 jack-capture xvfb xauth xdotool x11-utils imagemagick lilv-utils jalv
        # ps, for what a test script that overruns its time is waiting on.
        procps
        # The renderer's stream is read back as a user's pipe would: into sox.
        sox
        # The Debian package's checks.
        lintian appstream desktop-file-utils man-db
    )
    addForeignArchitecture arm64
fi

installMissingPackages "${packages[@]}"

if [ "${1:-}" = "--tests" ]; then
    # Ardour for the headless host check (its ardour7-lua); what it recommends serves only its window.
    installMissingPackages --no-install-recommends ardour
fi

"$(dirname "$0")/lib/fetch-juce.sh"
