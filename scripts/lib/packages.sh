# Sourced by the set-up scripts: installs Debian packages with apt-get (through sudo when not root),
# skipping those already installed, so a second run costs nothing.
# Usage: installMissingPackages [APT_OPTION...] PACKAGE...  (options such as --no-install-recommends)

installMissingPackages() {
    local options=()
    while [ $# -gt 0 ] && [[ "$1" == --* ]]; do
        options+=("$1")
        shift
    done

    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done

    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi

    echo "Installing: ${missing[*]}"
    aptGetWaitingForLock update -qq
    aptGetWaitingForLock install -y -qq "${options[@]}" "${missing[@]}"
}

# apt-get as root, waiting up to ten minutes, and saying so once, while another apt-get or dpkg
# holds the package lock (as unattended upgrades do after boot). apt's own lock timeout covers
# dpkg's lock but not that of the package lists, so this retries on either.
aptGetWaitingForLock() {
    local errors waitedSince=""
    errors=$(mktemp)
    until asRoot env DEBIAN_FRONTEND=noninteractive apt-get "$@" 2> "$errors"; do
        if ! grep -q "Could not get lock" "$errors" || [ $((SECONDS - ${waitedSince:-$SECONDS})) -ge 600 ]; then
            cat "$errors" >&2
            rm -f "$errors"
            return 1
        fi
        if [ -z "$waitedSince" ]; then
            waitedSince=$SECONDS
            echo "Waiting for another apt-get or dpkg to finish: $(grep -m1 -o 'held by process.*' "$errors")"
        fi
        sleep 5
    done
    cat "$errors" >&2
    rm -f "$errors"
}

# Lets packages of another architecture install beside this machine's own (for cross-compiling).
addForeignArchitecture() {
    if ! dpkg --print-foreign-architectures | grep -qx "$1"; then
        asRoot dpkg --add-architecture "$1"
    fi
}

asRoot() {
    if [ "$(id -u)" -ne 0 ]; then
        sudo "$@"
    else
        "$@"
    fi
}
