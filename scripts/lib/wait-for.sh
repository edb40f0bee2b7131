# Sourced by the scripts that wait for something.

# Waits up to $1 seconds for the command after it to succeed.
waitFor() {
    local limit=$1
    shift
    for ((i = 0; i < limit * 10; i++)); do
        if "$@" > /dev/null 2>&1; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}
