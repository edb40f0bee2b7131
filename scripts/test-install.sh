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
startBackground

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix"

failures=0
"$scripts/checks.py" installed-into-prefix "$prefix" "$uri" "$work" || failures=$((failures + 1))
"$hostCheck" "$prefix/lib/vst3/Quenvale.vst3" "$prefix/lib/lv2" "$work" || failures=$((failures + 1))
[ "$failures" -eq 0 ]
