#!/usr/bin/env bash
# Fetches JUCE 8 from Debian's archive where no JUCE 8 package is installed (as on Debian 12): Debian
# 13 packages it, and its source package is the whole JUCE tree (with Debian's patches that link the
# system's zlib, libpng and libjpeg). apt-get source checks it against the archive's signed index;
# this script then checks that it is JUCE 8.0.3 or later. It runs apt with a configuration of its
# own, so the system's sources stay as they are. The tree lands in $QUENVALE_CACHE_DIR (default
# ~/.cache/quenvale) as juce-<version>, where the build finds it, and is kept: once there, nothing is
# fetched again.
set -euo pipefail

cache=${QUENVALE_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/quenvale}
suite=trixie

# Debian's own JUCE 8 package, where it is installed (Debian 13), is what the build takes.
installedJuce=$(dpkg-query -W -f='${Status} ${Version}' juce-modules-source 2>/dev/null || true)
if [[ "$installedJuce" == "install ok installed 8."* ]]; then
    exit 0
fi

for tree in "$cache"/juce-8.*; do
    if [ -f "$tree/.quenvale-checked" ]; then
        exit 0
    fi
done

apt=$cache/apt
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite main" \
    > "$apt/sources.list"
aptOptions=(
    -o "Dir::Etc::sourcelist=$apt/sources.list" -o "Dir::Etc::sourceparts=-"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Get::List-Cleanup=0"
    # The download goes into a folder of ours, which apt's unprivileged user need not reach.
    -o "APT::Sandbox::User=root"
)

echo "Fetching JUCE 8 from Debian's archive ($suite's source package juce) into $cache"
apt-get -qq "${aptOptions[@]}" update
download=$(mktemp -d "$cache/download.XXXXXX")
trap 'rm -rf "$download"' EXIT
(cd "$download" && apt-get -qq "${aptOptions[@]}" source --download-only juce)

dsc=$(ls "$download"/juce_*.dsc)
# apt checked every file of the package against the archive's signed index; the uploader's own
# signature on the .dsc needs Debian's developer keyring, so dpkg-source's warning about it is kept
# out of sight unless unpacking fails.
if ! (cd "$download" && dpkg-source -x "$dsc" tree > "$download/unpack.log" 2>&1); then
    cat "$download/unpack.log" >&2
    exit 1
fi

version=$(sed -nE 's/^project\(JUCE VERSION ([0-9.]+) .*/\1/p' "$download/tree/CMakeLists.txt")
if [ -z "$version" ] || ! printf '%s\n' 8.0.3 "$version" | sort -V -C || [ "${version%%.*}" != 8 ]; then
    echo "fetch-juce: Debian's juce source package holds JUCE '${version:-?}', not JUCE 8.0.3 or a later 8.x" >&2
    exit 1
fi

target=$cache/juce-$version
rm -rf "$target"
mv "$download/tree" "$target"
touch "$target/.quenvale-checked"
echo "JUCE $version is in $target"
