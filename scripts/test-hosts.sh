#!/usr/bin/env bash
# Runs the plug-in host check (VST3 and LV2 through JUCE's own hosting) on a virtual display.
# Usage: test-hosts.sh HOST_CHECK VST3_BUNDLE LV2_FOLDER
set -euo pipefail

source "$(dirname "$0")/lib/background.sh"

startXvfb
"$(realpath "$1")" "$(realpath "$2")" "$(realpath "$3")" "$work"
