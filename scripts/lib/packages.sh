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
    asRoot apt-get update -qq
    asRoot env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${options[@]}" "${missing[@]}"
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
