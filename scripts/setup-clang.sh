#!/usr/bin/env bash
# Installs clang 22 and its sanitizer runtimes (RealtimeSanitizer, libFuzzer) from Debian's
# security suite, for the sanitizer builds of scripts/test.sh and scripts/fuzz.sh.
set -euo pipefail

source "$(dirname "$0")/lib/packages.sh"

installMissingPackages clang-22 libclang-rt-22-dev
