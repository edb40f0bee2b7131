# Sourced by the test scripts whose checks are a program's exit status or a line of its output; it
# defines functions only. Each check prints "ok:" or "FAIL:" with its name and counts failures in
# $failures, which the script sets to 0 first.

# Passes when file $3 has a line matching $2.
expect() {
    if grep -Eq "$2" "$3"; then
        echo "ok:   $1"
    else
        echo "FAIL: $1 (no line matching '$2')"
        failures=$((failures + 1))
    fi
}

# Passes when the command after the name succeeds (its output is not shown).
check() {
    local what=$1
    shift
    if "$@" > /dev/null 2>&1; then
        echo "ok:   $what"
    else
        echo "FAIL: $what"
        failures=$((failures + 1))
    fi
}
