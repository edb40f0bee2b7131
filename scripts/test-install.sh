#!/usr/bin/env bash
# Installs the built tree into a temporary prefix as a user would (cmake --install --prefix) and
# checks that everything lands where Linux desktops and plug-in hosts look: the programs run from
# bin/, lv2info finds the LV2 under lib/lv2/, and the JUCE host check loads both installed plug-ins.
# Usage: test-install.sh BUILD_FOLDER HOST_CHECK LV2_URI
set -euo pipefail

build=$(realpath "$1")
hostCheck=$(realpath "$2")
uri=$3
scripts=$(realpath "$(dirname "$0")")

source "$scripts/lib/background.sh"
source "$scripts/lib/checks.sh"
startBackground
failures=0

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix"

check "the app in bin/" test -x "$prefix/bin/quenvale"
check "quenvale-render in bin/ renders" "$prefix/bin/quenvale-render" --length 0.1 --output "$work/installed.wav"
check "the VST3 bundle in lib/vst3/" compgen -G "$prefix/lib/vst3/Quenvale.vst3/Contents/*-linux/Quenvale.so"
check "the LV2 bundle in lib/lv2/" test -f "$prefix/lib/lv2/Quenvale.lv2/manifest.ttl"
check "the desktop entry" test -f "$prefix/share/applications/quenvale.desktop"
check "the icon" test -f "$prefix/share/icons/hicolor/scalable/apps/quenvale.svg"
check "the desktop entry starts the installed app" grep -qx "Exec=quenvale" "$prefix/share/applications/quenvale.desktop"
check "the desktop entry names the installed icon" grep -qx "Icon=quenvale" "$prefix/share/applications/quenvale.desktop"
check "the AppStream file" test -f "$prefix/share/metainfo/example.tamberlyn.quenvale.metainfo.xml"
check "the man pages" test -f "$prefix/share/man/man1/quenvale.1.gz" -a -f "$prefix/share/man/man1/quenvale-render.1.gz"
check "lv2info finds the installed LV2" env LV2_PATH="$prefix/lib/lv2:/usr/lib/lv2" lv2info "$uri"

"$hostCheck" "$prefix/lib/vst3/Quenvale.vst3" "$prefix/lib/lv2" "$work" || failures=$((failures + 1))

[ "$failures" -eq 0 ]
