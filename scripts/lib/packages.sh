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

    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi

    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${options[@]}" "${missing[@]}"
}
