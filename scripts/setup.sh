#!/usr/bin/env bash
# Installs, from Debian's packages only, what building and running Quenvale need: the compiler and
# build tools, the libraries JUCE's modules build against, npm for the font, and JUCE 8 (an installed
# JUCE 8 package where there is one, else scripts/lib/fetch-juce.sh fetches Debian 13's source
# package from Debian's archive, on Debian 12 and 13 alike). With --tests, also what the tests
# need: the test frameworks, JUCE 7 for the fallback tree (Debian 12's package, else fetched from Debian 12's archive), clang 22 for the
# sanitizer builds, the arm64 cross compiler and emulator, the virtual display, JACK and the hosts.
set -euo pipefail

source "$(dirname "$0")/lib/packages.sh"

packages=(
    build-essential dpkg-dev cmake ninja-build ccache pkg-config git
    # What the JUCE modules Quenvale uses build against on Linux: ALSA and JACK for the audio
    # devices, FreeType and Fontconfig for the graphics, the X11 headers for the windows (JUCE loads
    # the X libraries at run time), and the zlib, libpng and libjpeg that Debian's JUCE links in
    # place of the copies it leaves out. Curl and the web browser are off, so nothing of GTK.
    libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig-dev
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxrender-dev libxcomposite-dev
    zlib1g-dev libpng-dev libjpeg-dev lv2-dev
    # libdbus, through which the desktop app asks RTKit on the system bus for real-time priority.
    libdbus-1-dev
    # The man pages, made from the programs' --help, are part of every build.
    help2man
)

if [ "${1:-}" = "--tests" ]; then
    packages+=(
        libgtest-dev libbenchmark-dev clang-format time
        # file lets CPack find the binaries whose libraries become the Debian package's dependencies.
        file
        # RealtimeSanitizer and libFuzzer: Debian 12 has them in its security suite, Debian 13 in a point release.
        clang-22 libclang-rt-22-dev
        # The engine's tests built for arm64 and run through emulation; JUCE's core links zlib.
        g++-aarch64-linux-gnu qemu-user zlib1g-dev:arm64
        # The virtual display and JACK server; the check helpers read and click windows through
        # XTest and record through their own JACK client.
        jackd2 xvfb xauth x11-utils libxtst-dev lilv-utils jalv
        # lilv for the LV2 description check; Python for scripts/checks.py.
        liblilv-dev python3
        # ps, for what a test script that overruns its time is waiting on.
        procps
        # The renderer's stream is read back as a user's pipe would: into sox.
        sox
        # The Debian package's checks.
        lintian appstream desktop-file-utils man-db
    )
    addForeignArchitecture arm64
fi

installMissingPackages "${packages[@]}"

# Debian 13's juce-modules-source (JUCE 8) is not installed: its dependencies are the -dev packages
# of every library any JUCE module may use (GTK, WebKitGTK, curl and the like, over 300 packages),
# which Quenvale's modules never build against. Its source package, fetched below, is the same JUCE.
# The juce7 tree builds on JUCE 7.0.5: Debian 12's own package, else its source from Debian 12's
# archive.
juceMajor=$(apt-cache policy juce-modules-source 2>/dev/null | sed -nE 's/^ *Candidate: ([0-9]+)\..*/\1/p')
if [ "${1:-}" = "--tests" ]; then
    if [ "${juceMajor:-0}" = 7 ]; then
        installMissingPackages juce-modules-source
    else
        "$(dirname "$0")/lib/fetch-juce.sh" 7
    fi
fi

# The font is fetched with npm pack at configure time; any npm on the PATH will do. What Debian's
# npm recommends (node-gyp, with the headers and compilers it builds native modules with) is not
# needed for that.
if ! command -v npm >/dev/null 2>&1; then
    installMissingPackages --no-install-recommends npm
fi

if [ "${1:-}" = "--tests" ]; then
    # Ardour for the headless host check (its ardour7-lua or ardour8-lua); what it recommends serves only its window.
    installMissingPackages --no-install-recommends ardour
    # PipeWire with WirePlumber, its ALSA plug-in, its JACK library and pw-record (pipewire-bin),
    # for the app on the sound server of today's desktops: scripts/test-pipewire.sh starts a server
    # of its own. What they recommend (a D-Bus user session, rtkit, the PulseAudio server) serves
    # nothing of it. With pipewire-alsa, ALSA's default device is PipeWire's, as on a desktop.
    installMissingPackages --no-install-recommends pipewire pipewire-bin wireplumber pipewire-alsa pipewire-jack
    # A private system bus (dbus-daemon, dbus-send) with polkit and RTKit, for the app under load as
    # a desktop user without a real-time limit, whom RTKit gives real-time priority.
    installMissingPackages --no-install-recommends dbus-daemon dbus-bin polkitd rtkit
fi

"$(dirname "$0")/lib/fetch-juce.sh"
