# Processes started here, each stopped by its own PID, and bounded waits.
# Part of lib.sh.
# shellcheck shell=bash
#
#   desk_spawn VAR CMD...    starts CMD in the background; its PID goes to VAR
#                            and is stopped by the cleanup, newest first.
#   desk_stop PID            stops one process started here, reaps and forgets it.
#   desk_stop_all            stops all of them, newest first (the cleanup does).
#   desk_forget PID          forgets a process started here that has ended and
#                            been waited for: the system may give its PID to
#                            another process, which the cleanup must not stop.
#   desk_poll SECS CMD...    polls CMD every 0.1 s until it succeeds; false once
#                            the time is up.
#   desk_wait_for DESC SECS CMD...  the same, failing the test with DESC.
#   desk_wait_exit PID SECS  waits for a child to end and forgets it; sets DESK_STATUS.

DESK_PIDS=()
DESK_STATUS=""

desk_spawn() {
    local var="$1"
    shift
    "$@" &
    DESK_PIDS+=("$!")
    printf -v "$var" '%s' "$!"
}

desk_stop() {
    _desk_stop_pid "$1"
    desk_forget "$1"
}

desk_forget() {
    local i
    for i in "${!DESK_PIDS[@]}"; do
        [ "${DESK_PIDS[i]}" != "$1" ] || unset 'DESK_PIDS[i]'
    done
    DESK_PIDS=("${DESK_PIDS[@]}")
}

_desk_gone() { ! kill -0 "$1" 2>/dev/null; }

_desk_stop_pid() {
    local pid="$1"
    [ -n "$pid" ] || return 0
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        poll_until 50 _desk_gone "$pid" || kill -9 "$pid" 2>/dev/null || true
    fi
    wait "$pid" 2>/dev/null || true
}

desk_stop_all() {
    local i
    for ((i = ${#DESK_PIDS[@]} - 1; i >= 0; i--)); do
        _desk_stop_pid "${DESK_PIDS[$i]}"
    done
    DESK_PIDS=()
}

desk_poll() {
    local seconds="$1"
    shift
    poll_until $((seconds * 10)) "$@"
}

desk_wait_for() {
    local what="$1" seconds="$2"
    shift 2
    desk_poll "$seconds" "$@" || desk_fail "$what: not within $seconds s"
}

# Waits for a helper program to be ready, and says so at once when it ended.
_desk_wait_helper() {
    local what="$1" pid="$2" log="$3" seconds="$4"
    shift 4
    poll_until --alive "$pid" $((seconds * 10)) "$@" && return 0
    _desk_gone "$pid" && desk_fail "$what: it ended; its log: $(tail -5 "$log")"
    desk_fail "$what: not within $seconds s; its log: $(tail -5 "$log")"
}

_desk_ended() { ! kill -0 "$1" 2>/dev/null || [ "$(ps -o stat= -p "$1" 2>/dev/null | cut -c1)" = Z ]; }

# shellcheck disable=SC2034  # DESK_STATUS is for the caller
desk_wait_exit() {
    local pid="$1" seconds="$2"
    desk_wait_for "process $pid ends" "$seconds" _desk_ended "$pid"
    DESK_STATUS=0
    wait "$pid" || DESK_STATUS=$?
    desk_forget "$pid"
}
