#!/usr/bin/env bash
# Makes the Debian package of a Release tree (cpack), or takes one made before, installs it on this
# machine with apt-get and checks it as a user would: lintian, the plug-ins where hosts look for
# them, the programs and their man pages from the PATH, the desktop entry and the AppStream file.
# Then it purges the package, which must leave none of its files behind.
# It installs into /usr, where other trees' tests would find a second Quenvale, so scripts/test.sh
# runs it alone, after them. A quenvale installed before is purged first, and the package is purged
# whenever the script exits. Needs root, or sudo without a password.
# Without a DISPLAY it starts a virtual display of its own for the host check.
# Usage: test-package.sh BUILD_FOLDER|PACKAGE_FILE HOST_CHECK LV2_URI
set -euo pipefail

made=$(realpath "$1")
hostCheck=$(realpath "$2")
uri=$3
scripts=$(realpath "$(dirname "$0")")

source "$scripts/lib/background.sh"
startBackground
failures=0
source "$scripts/lib/packages.sh"

aptGet() { aptGetWaitingForLock -y -q "$@"; }

purgeQuenvale() {
    if dpkg-query -W quenvale > /dev/null 2>&1; then
        aptGet purge quenvale > "$work/purge.log" 2>&1 || { cat "$work/purge.log"; return 1; }
    fi
}
trap 'purgeQuenvale || echo "FAIL: could not purge quenvale"; stopBackground' EXIT

# apt-get reads a local package as its own unprivileged user.
chmod 755 "$work"
if [ -f "$made" ]; then
    mkdir "$work/package"
    cp "$made" "$work/package/"
elif ! cpack -G DEB --config "$made/CPackConfig.cmake" -B "$work/package" > "$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    fail "cpack could not make the package"
fi
package=$(echo "$work"/package/quenvale_*.deb)
echo "$(basename "$package"): $(stat -c %s "$package") bytes"

if ! lintian --fail-on error "$package" > "$work/lintian.txt" 2>&1; then
    failures=$((failures + 1))
fi
echo "lintian says:"
grep -v "root privileges" "$work/lintian.txt" || echo "(nothing)"

purgeQuenvale
"$scripts/checks.py" package-paths-before "$package" "$work"

if ! aptGet install "$package" > "$work/install.log" 2>&1; then
    cat "$work/install.log"
    fail "apt-get could not install the package"
fi
"$scripts/checks.py" package-installed "$uri" "$work" || failures=$((failures + 1))

# The JUCE host check loads and plays both plug-ins from where hosts find them.
mkdir "$work/host"
[ -n "${DISPLAY:-}" ] || startService display
"$hostCheck" /usr/lib/vst3/Quenvale.vst3 /usr/lib/lv2 "$work/host" || failures=$((failures + 1))

if ! aptGet purge quenvale > "$work/purge.log" 2>&1; then
    cat "$work/purge.log"
    fail "apt-get purge"
fi
"$scripts/checks.py" package-purged "$work" || failures=$((failures + 1))

[ "$failures" -eq 0 ]
