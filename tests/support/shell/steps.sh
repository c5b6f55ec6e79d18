# A test's run: its folders, its steps, its one way to fail, and the cleanup of
# everything it started. Part of lib.sh.
# shellcheck shell=bash
#
#   desk_begin NAME [ART]    private folder $DESK_TMP, artifact folder $DESK_ART
#                            (screenshots, logs), cleanup of everything started
#                            on exit. Reads KORMILUS_BIN_DIR (the built programs)
#                            and DESK_ARTIFACTS (where artifacts go; default: a
#                            folder beside the programs). Given ART, the artifacts
#                            go there, and what the caller put there stays.
#   desk_folders NAME [ART]  the folders of desk_begin alone, without its traps
#                            (a script that ends in its own way: run-demo.sh).
#   desk_release             stops everything started here and removes $DESK_TMP.
#   desk_need PROGRAM...     skips the test (status 77) when one is not installed.
#   desk_step TEXT           names the step now running (used by desk_fail).
#   desk_fail REASON         screenshot, logs, "FAILED at step ...", exit 1. A test
#                            may define desk_on_failure to keep more (it runs
#                            first). A test that ends with an error elsewhere
#                            still leaves the screenshot.
#   _desk_has TEXT PART      true when TEXT contains PART.

DESK_STEP="start"
DESK_NAME=""
DESK_TMP=""
DESK_ART=""
DESK_FAILED=""

desk_folders() {
    DESK_NAME="$1"
    local bin="${KORMILUS_BIN_DIR:?KORMILUS_BIN_DIR names the folder of the built programs}"
    DESK_CLIENT="${DESK_CLIENT:-$bin/kormilus-client}"
    DESK_SERVER="${DESK_SERVER:-$bin/kormilus-demo-server}"
    if [ -n "${2:-}" ]; then
        DESK_ART="$2"
    else
        DESK_ART="${DESK_ARTIFACTS:-$bin/../desktop-artifacts}/$DESK_NAME"
        rm -rf "$DESK_ART"
    fi
    mkdir -p "$DESK_ART"
    DESK_TMP="$(mktemp -d "${TMPDIR:-/tmp}/desk-$DESK_NAME.XXXXXX")"
    chmod 700 "$DESK_TMP"
    DESK_SERVER_LOG="$DESK_ART/server.log"
    DESK_CLIENT_LOG="$DESK_ART/client.log"
}

desk_begin() {
    desk_folders "$@"
    trap desk_cleanup EXIT
    trap 'desk_fail "interrupted"' INT TERM
    echo "desktop test $DESK_NAME; artifacts in $DESK_ART"
}

desk_step() {
    DESK_STEP="$*"
    echo "-- $DESK_STEP"
}

desk_need() {
    local program
    for program in "$@"; do
        command -v "$program" >/dev/null 2>&1 || {
            echo "SKIPPED: $program is not installed"
            exit 77
        }
    done
}

desk_fail() {
    trap - INT TERM
    DESK_FAILED=1
    echo "FAILED at step '$DESK_STEP': $*" >&2
    if declare -F desk_on_failure >/dev/null; then desk_on_failure || true; fi
    if _desk_has_display; then desk_shot "failed" >/dev/null 2>&1 || true; fi
    local log
    for log in "$DESK_CLIENT_LOG" "$DESK_SERVER_LOG"; do
        if [ -s "$log" ]; then
            echo "--- last lines of $log" >&2
            tail -20 "$log" >&2
        fi
    done
    if [ -n "$DESK_ART" ] && [ -n "${DISPLAY:-}" ] && command -v xwininfo >/dev/null; then
        xwininfo -root -tree >"$DESK_ART/windows-at-failure.txt" 2>&1 || true
    fi
    local pid state=""
    for pid in "${DESK_PIDS[@]}"; do
        state+=" $pid:$(ps -o comm= -p "$pid" 2>/dev/null || echo gone)"
    done
    echo "display ${DISPLAY:-none}; started here:$state" >&2
    exit 1
}

desk_release() {
    desk_stop_all
    if [ -n "$DESK_TMP" ]; then rm -rf "$DESK_TMP"; fi
}

desk_cleanup() {
    local status=$?
    if [ "$status" -ne 0 ] && [ -z "$DESK_FAILED" ] && _desk_has_display; then
        desk_shot "failed" >/dev/null 2>&1 || true
    fi
    desk_release
    if [ "$status" -eq 0 ]; then echo "desktop test $DESK_NAME: passed"; fi
}

# Pipes here never end early (grep -q, awk exit): under pipefail the writer's
# SIGPIPE would fail the test. Output is taken whole, then searched.
_desk_has() { [[ "$1" == *"$2"* ]]; }
