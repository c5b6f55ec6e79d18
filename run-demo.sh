#!/usr/bin/env bash
# Builds the client and the sample recipe server (nothing else), starts the
# server on a free port of 127.0.0.1 and the client against it.
#
# With a display ($DISPLAY or $WAYLAND_DISPLAY set) the client runs in the
# foreground; ending it (from its tray menu, by closing its window, or Ctrl+C
# here) stops the server, and the demo ends with status 0. Without one, both
# run for a few seconds under a private Xvfb with a tray host, and a
# screenshot and the server's log are left in demo-output/.
#
# KORMILUS_DEMO_CLIENT names another client program to start instead of
# build/bin/kormilus-client (it is given --server HOST:PORT all the same);
# KORMILUS_DEMO_SECONDS sets how long the client runs without a display (8);
# KORMILUS_DEMO_BUILD names the build folder under the repository (build).
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"
cd "$KORMILUS_ROOT"

BUILD_DIR="${KORMILUS_DEMO_BUILD:-build}"
OUTPUT_DIR="$KORMILUS_ROOT/demo-output"
SERVER="$KORMILUS_ROOT/$BUILD_DIR/bin/kormilus-demo-server"
CLIENT="${KORMILUS_DEMO_CLIENT:-$KORMILUS_ROOT/$BUILD_DIR/bin/kormilus-client}"
DEMO_SECONDS="${KORMILUS_DEMO_SECONDS:-8}"

SERVER_PID=""
CLIENT_PID=""
SLEEP_PID=""
XVFB_PID=""
TRAYER_PID=""
PRIVATE_DIR=""

# Stops what this script started, newest first, each by its own PID. The
# script waits on its children with `wait`, which a signal interrupts, so an
# interrupted demo cleans up at once.
cleanup() {
    local pid
    for pid in "$SLEEP_PID" "$CLIENT_PID" "$TRAYER_PID" "$XVFB_PID" "$SERVER_PID"; do
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    if [ -n "$PRIVATE_DIR" ]; then rm -rf "$PRIVATE_DIR"; fi
}
trap cleanup EXIT
# Ctrl+C is one of the ways to end the demo: it stops everything and ends well.
trap 'echo; say "interrupted: stopping the client and the server"; exit 0' INT TERM

say() { echo "run-demo: $*"; }
fail() { echo "run-demo: $*" >&2; exit 1; }

install_missing_packages
# Only what the demo runs: the tests and benchmarks are left to run-tests.sh.
(cd "$KORMILUS_ROOT" && cmake --preset default -B "$KORMILUS_ROOT/$BUILD_DIR")
cmake --build "$KORMILUS_ROOT/$BUILD_DIR" -j "$KORMILUS_JOBS" --target kormilus-client kormilus-demo-server

[ -x "$SERVER" ] || fail "the build left no $SERVER"
if [ ! -x "$CLIENT" ]; then
    fail "the client $CLIENT is missing (not built yet?); nothing to show. The server alone: $SERVER --listen 127.0.0.1:0"
fi

mkdir -p "$OUTPUT_DIR"
rm -f "$OUTPUT_DIR/server.log" "$OUTPUT_DIR/client.log" "$OUTPUT_DIR/screenshot.png"
PRIVATE_DIR="$(mktemp -d)"
chmod 700 "$PRIVATE_DIR"

# Port 0 lets the kernel choose a free port; the server names it in its log.
"$SERVER" --listen 127.0.0.1:0 >"$OUTPUT_DIR/server.log" 2>&1 &
SERVER_PID=$!
PORT=""
port_logged() {
    PORT="$(sed -n 's/.*Слушаю 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$OUTPUT_DIR/server.log")"
    [ -n "$PORT" ]
}
if ! poll_until --alive "$SERVER_PID" 100 port_logged; then
    cat "$OUTPUT_DIR/server.log" >&2
    fail "the sample server did not start"
fi
say "sample recipe server on 127.0.0.1:$PORT (log: $OUTPUT_DIR/server.log)"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    say "starting $CLIENT --server 127.0.0.1:$PORT"
    say "to end the demo: the tray icon's menu, «Выход», then «Да»; or close the window"
    say "«Запрос калорийности с сервера» and answer «Да»; or press Ctrl+C here"
    "$CLIENT" --server "127.0.0.1:$PORT" &
    CLIENT_PID=$!
    status=0
    wait "$CLIENT_PID" || status=$?
    CLIENT_PID=""
    say "the server's log is $OUTPUT_DIR/server.log"
    if [ "$status" -ne 0 ]; then fail "the client failed (exit code $status)"; fi
    say "demo ended"
    exit 0
fi

# No display: a private X server; -displayfd lets it take the first free
# display number itself and tell us which.
Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp -noreset \
    5>"$PRIVATE_DIR/display" >"$PRIVATE_DIR/xvfb.log" 2>&1 &
XVFB_PID=$!
DISPLAY_NUMBER=""
display_named() {
    DISPLAY_NUMBER="$(tr -dc '0-9' <"$PRIVATE_DIR/display")"
    [ -n "$DISPLAY_NUMBER" ]
}
if ! poll_until --alive "$XVFB_PID" 100 display_named; then
    cat "$PRIVATE_DIR/xvfb.log" >&2
    fail "Xvfb did not start"
fi
export DISPLAY=":$DISPLAY_NUMBER"
display_answers() { xdpyinfo >/dev/null 2>&1; }
if ! poll_until --alive "$XVFB_PID" 100 display_answers; then
    if ! kill -0 "$XVFB_PID" 2>/dev/null; then
        cat "$PRIVATE_DIR/xvfb.log" >&2
        fail "Xvfb did not start"
    fi
    fail "Xvfb on $DISPLAY does not answer"
fi

# A tray host first, so that the client finds a notification area.
trayer --edge top --align right --widthtype pixel --width 120 --heighttype pixel --height 28 \
    --SetDockType true --transparent false >"$PRIVATE_DIR/trayer.log" 2>&1 &
TRAYER_PID=$!
sleep 0.5

# The client's settings go to a private folder, not the user's.
mkdir -p "$PRIVATE_DIR/config" "$PRIVATE_DIR/runtime"
chmod 700 "$PRIVATE_DIR/runtime"
say "no display: running $CLIENT under Xvfb $DISPLAY for $DEMO_SECONDS s"
XDG_CONFIG_HOME="$PRIVATE_DIR/config" XDG_RUNTIME_DIR="$PRIVATE_DIR/runtime" \
    "$CLIENT" --server "127.0.0.1:$PORT" >"$OUTPUT_DIR/client.log" 2>&1 &
CLIENT_PID=$!
sleep "$DEMO_SECONDS" &
SLEEP_PID=$!
wait "$SLEEP_PID"
SLEEP_PID=""
client_status=""
if ! kill -0 "$CLIENT_PID" 2>/dev/null; then
    client_status=0
    wait "$CLIENT_PID" || client_status=$?
    CLIENT_PID=""
fi

# import, not xwd: xwd shows dialogs and popups as black rectangles.
import -window root "$OUTPUT_DIR/screenshot.png"
cleanup
trap - EXIT

say "screenshot:     $OUTPUT_DIR/screenshot.png"
say "server log:     $OUTPUT_DIR/server.log"
say "client output:  $OUTPUT_DIR/client.log"
if [ -n "$client_status" ]; then
    fail "the client ended by itself before the screenshot (exit code $client_status); see $OUTPUT_DIR/client.log"
fi
