# Sourced by the scripts that wait for something.

# Waits up to $1 seconds for the command after it to succeed. The limit is on the clock, not a
# count of tries: on a loaded machine a check such as a screenshot can itself take a second.
waitFor() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@" > /dev/null 2>&1; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            return 1
        fi
        sleep 0.1
    done
}

# One try of a check that asks another program's server (X, JACK), given at most 10 s: a client
# stuck on a busy server fails that try, and the wait around it goes on.
bounded() { timeout 10 "$@"; }
