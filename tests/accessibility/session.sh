# A private desktop session for the accessibility tests, sourced by their
# scripts: a display of its own (Xvfb picks a free number), openbox, the
# sample server on a free port and the client against it. Every process is
# stopped by its own PID on exit. Needs KORMILUS_BIN_DIR and ARTIFACTS.

A11Y_PIDS=()
A11Y_NAME="$(basename "$0" .sh)"  # names this test's artifacts
A11Y_DIR="$(mktemp -d)"
chmod 700 "$A11Y_DIR"

a11y_cleanup() {
    local status=$? i
    if [ "$status" -ne 0 ] && [ -n "${DISPLAY:-}" ]; then
        import -window root "$ARTIFACTS/$A11Y_NAME-failed.png" 2>/dev/null || true
    fi
    for ((i = ${#A11Y_PIDS[@]} - 1; i >= 0; i--)); do
        kill "${A11Y_PIDS[i]}" 2>/dev/null || true
        wait "${A11Y_PIDS[i]}" 2>/dev/null || true
    done
    rm -rf "$A11Y_DIR"
}
trap a11y_cleanup EXIT

fail() { echo "$(basename "$0"): $*" >&2; exit 1; }

# wait_for <tenths of a second> <command...>: polls until the command succeeds.
wait_for() {
    local tries="$1"
    shift
    for ((; tries > 0; tries--)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

start_display() {
    local number_file="$A11Y_DIR/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" &
    A11Y_PIDS+=($!)
    wait_for 100 test -s "$number_file" || fail "Xvfb did not start"
    export DISPLAY=":$(head -n1 "$number_file")"
    export XDG_RUNTIME_DIR="$A11Y_DIR/runtime" XDG_CONFIG_HOME="$A11Y_DIR/config"
    mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
    chmod 700 "$XDG_RUNTIME_DIR"
    openbox --sm-disable >"$ARTIFACTS/$A11Y_NAME-openbox.log" 2>&1 &
    WM_PID=$!
    A11Y_PIDS+=($WM_PID)
    wait_for 100 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window' ||
        fail "openbox did not start"
    kill -0 "$WM_PID" || fail "openbox ended"
}

start_server() {
    local log="$ARTIFACTS/$A11Y_NAME-server.log"
    "$KORMILUS_BIN_DIR/kormilus-demo-server" --listen 127.0.0.1:0 >"$log" 2>&1 &
    A11Y_PIDS+=($!)
    port_of_server() {
        PORT="$(sed -n 's/.*Слушаю 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$log")"
        [ -n "$PORT" ]
    }
    wait_for 100 port_of_server || fail "the sample server did not start"
}

# The client with assistive technology on; without a tray host its main window
# stays on the task bar, minimized.
start_client() {
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb \
        "$KORMILUS_BIN_DIR/kormilus-client" --server "127.0.0.1:$PORT" >"$ARTIFACTS/$A11Y_NAME-client.log" 2>&1 &
    CLIENT_PID=$!
    A11Y_PIDS+=($CLIENT_PID)
}
