#!/usr/bin/env bash
# Runs a README command in a fresh Debian root, as a new user on a new machine would: builds a
# minimal root of the given suite with debootstrap (kept as a pristine copy, reused on later runs),
# copies it, clones this checkout's committed HEAD into it, and runs there, as a user with sudo,
# scripts/run.sh with no display (run, the default: it must render quenvale-drone.wav) or
# scripts/test.sh (test). Prints how long that took and how many packages it installed.
# package instead installs the Debian package that this machine made into the root and checks and
# purges it there, with the root's own lintian (scripts/test-package.sh): the package of
# PACKAGE_TREE (default build/package, which scripts/test.sh or the package workflow preset build).
# Needs root (or sudo): debootstrap, chroot and the mounts of /proc, /sys and /dev.
# The roots and the logs live in $QUENVALE_CACHE_DIR/roots (default ~/.cache/quenvale/roots);
# QUENVALE_KEEP_ROOT=1 keeps the run's root for a look afterwards. Each suite keeps its compiler
# cache and the packages it downloaded there too, so that a repeat run costs less; what it installs
# and builds is the same.
set -euo pipefail

usage="Usage: scripts/test-fresh-debian.sh bookworm|trixie [run|test|package [PACKAGE_TREE]]"
suite=${1:-}
command=${2:-run}
checkout=$(cd "$(dirname "$0")/.." && pwd)
packageTree=${3:-$checkout/build/package}
if [ -z "$suite" ] || [ $# -gt 3 ] || { [ $# -eq 3 ] && [ "$command" != package ]; } ||
    [[ ! "$command" =~ ^(run|test|package)$ ]]; then
    echo "$usage" >&2
    exit 2
fi
if [ "$command" = package ] && [ ! -f "$packageTree/CPackConfig.cmake" ]; then
    echo "No package tree in $packageTree: build it first (scripts/test.sh, or cmake --workflow --preset package)." >&2
    exit 2
fi

source "$checkout/scripts/lib/packages.sh"

if [ "$(id -u)" -ne 0 ]; then
    exec sudo --preserve-env=QUENVALE_CACHE_DIR,QUENVALE_KEEP_ROOT,XDG_CACHE_HOME,HOME "$0" "$@"
fi

installMissingPackages debootstrap

cache=${QUENVALE_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/quenvale}
roots=$cache/roots
pristine=$roots/$suite
# The mirror this machine's own sources name (they all use deb.debian.org).
mirror=http://deb.debian.org/debian
mkdir -p "$roots/logs"

if [ ! -f "$pristine/.quenvale-pristine" ]; then
    echo "Building a minimal Debian $suite root in $pristine"
    rm -rf "$pristine.partial"
    debootstrap --variant=minbase --include=git,sudo,ca-certificates "$suite" "$pristine.partial" "$mirror"
    # The user the command runs as, with sudo for its apt-get, as on a desktop machine.
    chroot "$pristine.partial" useradd --create-home --shell /bin/bash builder
    echo "builder ALL=(ALL) NOPASSWD: ALL" > "$pristine.partial/etc/sudoers.d/builder"
    chmod 440 "$pristine.partial/etc/sudoers.d/builder"
    rm -rf "$pristine"
    mv "$pristine.partial" "$pristine"
    touch "$pristine/.quenvale-pristine"
fi

stamp=$(date -u +%Y%m%dT%H%M%SZ)
root=$roots/$suite-$command-$stamp
log=$roots/logs/$suite-$command-$stamp.log
mounted=()

cleanUp() {
    local status=$? index
    for ((index = ${#mounted[@]} - 1; index >= 0; index--)); do
        umount "${mounted[index]}" 2>/dev/null || umount --lazy "${mounted[index]}" || true
    done
    if [ "${QUENVALE_KEEP_ROOT:-0}" = 1 ]; then
        echo "The root is kept in $root"
    elif [ -d "$root" ]; then
        # Only once nothing is mounted in it any more.
        if ! grep -q " $root/" /proc/mounts; then
            rm -rf "$root"
        fi
    fi
    exit "$status"
}
trap cleanUp EXIT
trap 'exit 130' INT TERM

cp -a "$pristine" "$root"
# The suites an installed Debian takes its packages from: the release, its updates and its security
# updates, where debootstrap names the first alone. Debian 12 has clang 22 only in the last.
rm -f "$root/etc/apt/sources.list"
cat > "$root/etc/apt/sources.list.d/debian.sources" << EOF
Types: deb
URIs: $mirror
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: $mirror-security
Suites: $suite-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
mount -t proc proc "$root/proc"; mounted+=("$root/proc")
mount -t sysfs sysfs "$root/sys"; mounted+=("$root/sys")
mount --bind /dev "$root/dev"; mounted+=("$root/dev")
mount --bind /dev/pts "$root/dev/pts"; mounted+=("$root/dev/pts")
mount -t tmpfs -o mode=1777 shm "$root/dev/shm"; mounted+=("$root/dev/shm")
# The suite's compiler cache and downloaded packages, kept from one run to the next.
keepBetweenRuns() {
    mkdir -p "$roots/$suite-kept/$1" "$root/$2"
    mount --bind "$roots/$suite-kept/$1" "$root/$2"
    mounted+=("$root/$2")
}
keepBetweenRuns apt-archives var/cache/apt/archives
keepBetweenRuns ccache home/builder/.cache/ccache
chroot "$root" chown -R builder:builder /home/builder/.cache

# This machine's name servers, and its certificates: where TLS goes through a proxy of its own,
# npm fails without them (SELF_SIGNED_CERT_IN_CHAIN). The local ones are kept where
# update-ca-certificates adds them again when a package installs more certificates.
cp /etc/resolv.conf "$root/etc/resolv.conf"
# debootstrap leaves no hosts file, so sudo could not look up the machine's name (and said so at
# every call), nor could anything find localhost.
cp /etc/hosts "$root/etc/hosts"
cp /etc/ssl/certs/ca-certificates.crt "$root/etc/ssl/certs/ca-certificates.crt"
if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
    cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
fi

git clone --quiet "$checkout" "$root/home/builder/quenvale"
chroot "$root" chown -R builder:builder /home/builder/quenvale
head=$(git -C "$checkout" log -1 --format='%h %s')

countPackages() {
    chroot "$root" dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' | sort
}
countPackages > "$log.before"

case $command in
    run) line="scripts/run.sh && test -s quenvale-drone.wav && ls -l quenvale-drone.wav" ;;
    test) line="scripts/test.sh" ;;
    package)
        madeHere=$root/home/builder/made-here
        mkdir "$madeHere"
        cpack -G DEB --config "$packageTree/CPackConfig.cmake" -B "$madeHere" > "$log.cpack" 2>&1 ||
            { cat "$log.cpack"; exit 1; }
        cp "$packageTree"/tests/hosts/QuenvaleHostCheck_artefacts/*/QuenvaleHostCheck "$madeHere/"
        chroot "$root" chown -R builder:builder "${madeHere#"$root"}"
        uri=$(sed -n 's/^set(QUENVALE_LV2_URI "\(.*\)")$/\1/p' "$checkout/CMakeLists.txt")
        # The package's checks, as scripts/setup.sh --tests installs them. JUCE's host knows an LV2's
        # class (instrument or not) only from LV2's own vocabulary bundles in /usr/lib/lv2 (core.lv2
        # and the like), which in Debian only lv2-dev holds, as on the machine that built the package.
        line="source scripts/lib/packages.sh && installMissingPackages lintian appstream desktop-file-utils man-db"
        line+=" lilv-utils lv2-dev xvfb xauth x11-utils libxtst6"
        line+=" && scripts/test-package.sh ~/made-here/quenvale_*.deb ~/made-here/QuenvaleHostCheck $uri"
        ;;
esac

echo "Debian $suite, fresh root ($(wc -l < "$log.before") packages), at $head: $line" | tee "$log"
started=$SECONDS
status=0
chroot "$root" runuser -u builder -- env -i HOME=/home/builder USER=builder LOGNAME=builder \
    PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin LANG=C.UTF-8 TERM="${TERM:-dumb}" \
    bash -c "cd ~/quenvale && $line" 2>&1 | tee -a "$log" || status=$?
elapsed=$((SECONDS - started))

countPackages > "$log.after"
comm -13 "$log.before" "$log.after" > "$log.installed"
installed=$(wc -l < "$log.installed")
if [ "$status" -eq 0 ]; then
    verdict=passed
else
    verdict="failed (exit $status)"
fi
summary="Debian $suite, $command: $verdict in $((elapsed / 60)) min $((elapsed % 60)) s; $installed packages installed (listed in $log.installed)"
echo "$summary" | tee -a "$log"
exit "$status"
