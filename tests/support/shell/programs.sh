# The two programs under test: the sample server on loopback, and the real
# client against it. Part of lib.sh.
# shellcheck shell=bash
#
#   desk_start_server [PORT] the sample server ($DESK_SERVER) on 127.0.0.1, on a
#                            free port unless given; sets DESK_PORT and
#                            DESK_SERVER_PID, its log is $DESK_SERVER_LOG.
#   desk_free_port           sets DESK_PORT to a port nobody listens on (the
#                            sample server takes a free one and is stopped).
#   desk_start_client [ARGS] the real client ($DESK_CLIENT) against that server;
#                            sets DESK_CLIENT_PID, output in $DESK_CLIENT_LOG.
#   desk_run_gtest NAME SECS BINARY [ARGS]  the GoogleTest binary BINARY of
#                            $KORMILUS_TEST_BIN on this X display, its report
#                            NAME.xml and its output NAME.log in $DESK_ART; waits
#                            at most SECS for it, prints its output, sets DESK_STATUS.
#   desk_server_saw TEXT     true when the sample server's log has TEXT.
#   desk_server_count TEXT   how many lines of the server's log have TEXT.
#   desk_wait_request TEXT [SECS]
#   desk_wait_count TEXT N [SECS]   until N lines of the server's log have TEXT.

# The callers read these.
# shellcheck disable=SC2034
{
    DESK_SERVER_LOG=""
    DESK_CLIENT_LOG=""
    DESK_SERVER_PID=""
    DESK_CLIENT_PID=""
    DESK_PORT=""
}

# The server names the port it took: "Слушаю 127.0.0.1:PORT".
_desk_server_port() {
    DESK_PORT="$(sed -n 's/.*Слушаю 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$DESK_SERVER_LOG")"
    [ -n "$DESK_PORT" ]
}

# shellcheck disable=SC2120  # the scripts that give a port are not in this file
desk_start_server() {
    local pid
    desk_spawn pid "$DESK_SERVER" --listen "127.0.0.1:${1:-0}" >"$DESK_SERVER_LOG" 2>&1
    DESK_SERVER_PID="$pid"
    desk_wait_for "the sample server listens" 10 _desk_server_port
}

desk_free_port() {
    desk_start_server
    desk_stop "$DESK_SERVER_PID"
    DESK_SERVER_PID=""
}

desk_start_client() {
    local pid
    desk_spawn pid "$DESK_CLIENT" --server "127.0.0.1:${DESK_PORT:-400}" "$@" \
        >>"$DESK_CLIENT_LOG" 2>&1
    DESK_CLIENT_PID="$pid"
}

desk_run_gtest() {
    local name="$1" seconds="$2" binary="$3" pid
    shift 3
    QT_QPA_PLATFORM=xcb desk_spawn pid "${KORMILUS_TEST_BIN:?}/$binary" "$@" \
        --gtest_output="xml:$DESK_ART/$name.xml" >"$DESK_ART/$name.log" 2>&1
    desk_wait_exit "$pid" "$seconds"
    cat "$DESK_ART/$name.log"
}

# The sample server logs each request as "<tag>REQUEST → REPLY".
desk_server_saw() { grep -qF -- "$1" "$DESK_SERVER_LOG"; }
desk_wait_request() { desk_wait_for "the server receives $1" "${2:-15}" desk_server_saw "$1"; }

desk_server_count() { grep -cF -- "$1" "$DESK_SERVER_LOG" || true; }
_desk_count_is() { [ "$(desk_server_count "$1")" -eq "$2" ]; }
desk_wait_count() {
    desk_wait_for "the server's log has $2 × «$1»" "${3:-15}" _desk_count_is "$1" "$2"
}
