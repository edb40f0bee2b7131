#!/usr/bin/env bash
# Runs a command on a virtual X display of its own, for tests that need a window.
# Usage: run-on-display.sh COMMAND [ARGUMENTS...]
set -euo pipefail

source "$(dirname "$0")/lib/background.sh"

startXvfb

"$@"
