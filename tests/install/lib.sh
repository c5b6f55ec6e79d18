# Shared by the install tests: bounded waits, failing with a message, and a
# scratch folder under the build tree that goes away with the test.
# shellcheck shell=bash

fail() { echo "FAIL: $*" >&2; exit 1; }
note() { echo "--- $*"; }

# wait_for <seconds> <command...>: polls the command every 0.1 s until it
# succeeds; false when the time is up.
wait_for() {
    local limit=$(( $1 * 10 ))
    shift
    local i
    for (( i = 0; i < limit; i++ )); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# Processes the test started, stopped on exit by their PIDs, newest first.
STARTED_PIDS=()
stop_started() {
    local i pid
    for (( i = ${#STARTED_PIDS[@]} - 1; i >= 0; i-- )); do
        pid="${STARTED_PIDS[$i]}"
        if kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    STARTED_PIDS=()
}

# scratch_dir <name>: a fresh folder under the build tree for this test's files.
scratch_dir() {
    local dir="$KORMILUS_BUILD_DIR/test-scratch/$1"
    rm -rf "$dir"
    mkdir -p "$dir"
    echo "$dir"
}
