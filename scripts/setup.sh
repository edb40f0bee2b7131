#!/usr/bin/env bash
# Installs, from Debian's packages only, everything the build, the app and the tests need.
# Packages already present are skipped, so a second run costs nothing.
set -euo pipefail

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

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
