#!/usr/bin/env bash
# Installs, from Debian's packages only, everything the build, the app and the tests need.
set -euo pipefail

source "$(dirname "$0")/lib/packages.sh"

packages=(
    build-essential cmake ninja-build ccache pkg-config clang-format git
    juce-modules-source lv2-dev
    libgtest-dev libbenchmark-dev
    time
    libjack-jackd2-dev jackd2 jack-capture xvfb xauth xdotool x11-utils imagemagick
    lilv-utils jalv libx11-dev
)

# The font is fetched with npm at configure time; any npm on the PATH will do.
if ! command -v npm >/dev/null 2>&1; then
    packages+=(npm)
fi

installMissingPackages "${packages[@]}"

# Ardour for the headless host check (its ardour7-lua); what it recommends serves only its window.
installMissingPackages --no-install-recommends ardour
