#!/usr/bin/env bash
# Builds the client and the sample recipe server (nothing else), starts the
# server on a free port of 127.0.0.1 and the client against it.
#
# With a display ($DISPLAY or $WAYLAND_DISPLAY set) the client runs in the
# foreground; ending it (from its tray menu, by closing its window, or Ctrl+C
# here) stops the server, and the demo ends with status 0. Without one, both
# run for a few seconds under a private Xvfb with a tray host, and a
# screenshot and the client's output are left beside the server's log.
#
# Everything the demo writes stays in BUILD/demo-output/: the logs, the
# screenshot, and the client's settings (config/), so that the demo's port
# never becomes the last connection of the user's own settings.
#
# KORMILUS_DEMO_CLIENT names another client program to start instead of
# BUILD/bin/kormilus-client (it is given --server HOST:PORT all the same);
# KORMILUS_DEMO_SECONDS sets how long the client runs without a display (8);
# KORMILUS_DEMO_BUILD names the build folder under the repository (build).
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "$0")/scripts/common.sh"
# shellcheck source=tests/support/shell/lib.sh
source "$KORMILUS_ROOT/tests/support/shell/lib.sh"
cd "$KORMILUS_ROOT"

BUILD_DIR="$KORMILUS_ROOT/${KORMILUS_DEMO_BUILD:-build}"
OUTPUT_DIR="$BUILD_DIR/demo-output"
DEMO_SECONDS="${KORMILUS_DEMO_SECONDS:-8}"
DESK_CLIENT="${KORMILUS_DEMO_CLIENT:-$BUILD_DIR/bin/kormilus-client}"

say() { echo "run-demo: $*"; }

install_missing_packages
# Only what the demo runs: the tests and benchmarks are left to run-tests.sh.
cmake --preset default -B "$BUILD_DIR"
cmake --build "$BUILD_DIR" -j "$KORMILUS_JOBS" --target kormilus-client kormilus-demo-server

# The folders, without a test's traps: the demo ends in its own ways.
KORMILUS_BIN_DIR="$BUILD_DIR/bin" desk_folders demo "$OUTPUT_DIR"
rm -f "$DESK_SERVER_LOG" "$DESK_CLIENT_LOG" "$DESK_ART/screenshot.png" "$DESK_ART/failed.png"
CONFIG="$DESK_ART/config"
mkdir -p "$CONFIG"
# Stops what the demo started, newest first, each by its own PID. The demo
# waits on its children with `wait`, which a signal interrupts, so an
# interrupted demo cleans up at once.
trap desk_release EXIT
# Ctrl+C is one of the ways to end the demo: it stops everything and ends well.
trap 'echo; say "interrupted: stopping the client and the server"; exit 0' INT TERM

desk_step "the build"
[ -x "$DESK_SERVER" ] || desk_fail "the build left no $DESK_SERVER"
[ -x "$DESK_CLIENT" ] ||
    desk_fail "the client $DESK_CLIENT is missing (not built yet?); nothing to show." \
        "The server alone: $DESK_SERVER --listen 127.0.0.1:0"

desk_step "the sample server"
desk_start_server
say "sample recipe server on 127.0.0.1:$DESK_PORT (log: $DESK_SERVER_LOG)"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    say "starting $DESK_CLIENT --server 127.0.0.1:$DESK_PORT (settings in $CONFIG)"
    say "to end the demo: the tray icon's menu, «Выход», then «Да»; or close the window"
    say "«Запрос калорийности с сервера» and answer «Да»; or press Ctrl+C here"
    # In the foreground: its output comes here.
    XDG_CONFIG_HOME="$CONFIG" desk_spawn CLIENT_PID "$DESK_CLIENT" --server "127.0.0.1:$DESK_PORT"
    status=0
    wait "$CLIENT_PID" || status=$?
    desk_forget "$CLIENT_PID"
    say "the server's log is $DESK_SERVER_LOG"
    if [ "$status" -ne 0 ]; then
        say "the client failed (exit code $status)" >&2
        exit 1
    fi
    say "demo ended"
    exit 0
fi

desk_step "a private display with a tray host"
# A display, a session bus and a tray host of the demo's own: the client's
# icon goes into this tray, not to a desktop the environment's bus belongs to.
desk_start_x
desk_start_bus
desk_start_trayer

desk_step "the client on the private display"
say "no display: running $DESK_CLIENT under Xvfb $DISPLAY for $DEMO_SECONDS s"
XDG_CONFIG_HOME="$CONFIG" desk_start_client
desk_spawn SLEEP_PID sleep "$DEMO_SECONDS"
wait "$SLEEP_PID"
desk_forget "$SLEEP_PID"
client_status=""
if ! kill -0 "$DESK_CLIENT_PID" 2>/dev/null; then
    client_status=0
    wait "$DESK_CLIENT_PID" || client_status=$?
    desk_forget "$DESK_CLIENT_PID"
fi
desk_shot screenshot >/dev/null

say "screenshot:     $DESK_ART/screenshot.png"
say "server log:     $DESK_SERVER_LOG"
say "client output:  $DESK_CLIENT_LOG"
say "settings:       $CONFIG"
if [ -n "$client_status" ]; then
    desk_fail "the client ended by itself before the screenshot (exit code $client_status); see $DESK_CLIENT_LOG"
fi
