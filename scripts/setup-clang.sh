#!/usr/bin/env bash
# Installs clang 22 and its sanitizer runtimes (RealtimeSanitizer, libFuzzer) from Debian's
# security suite, for the sanitizer builds of scripts/test.sh and scripts/fuzz.sh.
set -euo pipefail

if command -v clang++-22 > /dev/null && [ -e /usr/lib/llvm-22/lib/clang/22/lib/linux/libclang_rt.rtsan-x86_64.a ]; then
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq clang-22 libclang-rt-22-dev
