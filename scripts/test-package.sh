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

source "$(dirname "$0")/lib/background.sh"
source "$(dirname "$0")/lib/checks.sh"
startBackground
failures=0
source "$(dirname "$0")/lib/packages.sh"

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
# What of the package's paths the system had before (folders such as /usr/bin): only those may stay.
dpkg-deb --fsys-tarfile "$package" | tar -t | sed -e 's|^\./|/|' -e 's|/$||' | while read -r path; do
    if [ -n "$path" ] && [ -e "$path" ]; then
        echo "$path"
    fi
done > "$work/there-before.txt"

if ! aptGet install "$package" > "$work/install.log" 2>&1; then
    cat "$work/install.log"
    fail "apt-get could not install the package"
fi
dpkg -L quenvale | grep -vx "/." > "$work/installed.txt"

lv2lsListsQuenvale() { env -u LV2_PATH lv2ls | grep -qxF "$uri"; }
rendersTwoSeconds() {
    (cd "$work" && quenvale-render --length 2 --output two.wav) &&
        [ "$(stat -c %s "$work/two.wav")" -ge $((2 * 48000 * 2 * 3)) ]
}
manShowsRenderOptions() { man -P cat quenvale-render 2> /dev/null | grep -q -- "--length"; }

check "lv2ls lists $uri" lv2lsListsQuenvale
check "quenvale-render is /usr/bin/quenvale-render" test "$(command -v quenvale-render)" = /usr/bin/quenvale-render
check "quenvale-render --help" quenvale-render --help
check "quenvale-render renders 2 s" rendersTwoSeconds
check "quenvale --help answers without a window" quenvale --help
check "man -w finds quenvale-render(1)" test "$(man -w quenvale-render)" = /usr/share/man/man1/quenvale-render.1.gz
check "man -w finds quenvale(1)" test "$(man -w quenvale)" = /usr/share/man/man1/quenvale.1.gz
check "quenvale-render(1) lists the options" manShowsRenderOptions
check "desktop-file-validate passes" desktop-file-validate /usr/share/applications/quenvale.desktop
check "appstreamcli validate passes" appstreamcli validate --no-net /usr/share/metainfo/example.tamberlyn.quenvale.metainfo.xml

# The JUCE host check loads and plays both plug-ins from where hosts find them.
mkdir "$work/host"
[ -n "${DISPLAY:-}" ] || startService display
"$hostCheck" /usr/lib/vst3/Quenvale.vst3 /usr/lib/lv2 "$work/host" || failures=$((failures + 1))

if aptGet purge quenvale > "$work/purge.log" 2>&1; then
    left=0
    while read -r path; do
        if { [ -e "$path" ] || [ -L "$path" ]; } && ! grep -qxF "$path" "$work/there-before.txt"; then
            echo "left behind: $path"
            left=$((left + 1))
        fi
    done < "$work/installed.txt"
    check "apt-get purge left none of the $(wc -l < "$work/installed.txt") paths behind" test "$left" -eq 0
else
    cat "$work/purge.log"
    check "apt-get purge" false
fi

[ "$failures" -eq 0 ]
