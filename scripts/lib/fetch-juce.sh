#!/usr/bin/env bash
# Fetches a JUCE of the given major version from Debian's archive where no juce-modules-source of
# that major is installed: JUCE 8 (the default) from Debian 13's source package juce, on Debian 12
# and 13 alike (Debian 13's binary package would bring the -dev packages of GTK, WebKitGTK and more,
# which the build never uses); JUCE 7.0.5, for the juce7 tree, from Debian 12's, as on Debian 13.
# A source package is the whole JUCE tree (with Debian's patches that link the system's zlib,
# libpng and libjpeg). apt-get source checks it against the archive's signed index; this script
# then checks that it is that major (for 8, 8.0.3 or later). It runs apt with a configuration of its own, so the system's
# sources stay as they are. The tree lands in $QUENVALE_CACHE_DIR (default ~/.cache/quenvale) as
# juce-<version>, where the build finds it, and is kept: once there, nothing is fetched again.
# Usage: fetch-juce.sh [8|7]
set -euo pipefail

major=${1:-8}
case $major in
    8) suite=trixie minimum=8.0.3 ;;
    7) suite=bookworm minimum=7.0.5 ;;
    *)
        echo "Usage: fetch-juce.sh [8|7]" >&2
        exit 2
        ;;
esac
cache=${QUENVALE_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/quenvale}

# Debian's own package of that major, where it is installed, is what the build takes.
installedJuce=$(dpkg-query -W -f='${Status} ${Version}' juce-modules-source 2>/dev/null || true)
if [[ "$installedJuce" == "install ok installed $major."* ]]; then
    exit 0
fi

for tree in "$cache"/juce-"$major".*; do
    if [ -f "$tree/.quenvale-checked" ]; then
        exit 0
    fi
done

# JUCE 8's lists stay where they were before JUCE 7 was fetched too.
apt=$cache/apt
if [ "$major" != 8 ]; then
    apt=$cache/apt-$suite
fi
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite main" \
    > "$apt/sources.list"
aptOptions=(
    -o "Dir::Etc::sourcelist=$apt/sources.list" -o "Dir::Etc::sourceparts=-"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Get::List-Cleanup=0"
    # The download goes into a folder of ours, which apt's unprivileged user need not reach.
    -o "APT::Sandbox::User=root"
)

echo "Fetching JUCE $major from Debian's archive ($suite's source package juce) into $cache"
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
if [ -z "$version" ] || ! printf '%s\n' "$minimum" "$version" | sort -V -C || [ "${version%%.*}" != "$major" ]; then
    echo "fetch-juce: $suite's juce source package holds JUCE '${version:-?}', not JUCE $minimum or a later $major.x" >&2
    exit 1
fi

target=$cache/juce-$version
rm -rf "$target"
mv "$download/tree" "$target"
touch "$target/.quenvale-checked"
echo "JUCE $version is in $target"
