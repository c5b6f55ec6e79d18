#!/usr/bin/env bash
# No graphical session, or a DISPLAY or WAYLAND_DISPLAY nobody answers on: one
# Russian line and status 1, instead of Qt's abort; a stale WAYLAND_DISPLAY
# beside a live DISPLAY starts on X11 without a word from Qt; --help and
# --version still work.
set -euo pipefail
# shellcheck source=tests/support/shell/lib.sh
source "$(dirname "$0")/../support/shell/lib.sh"
desk_begin no_display
run_bare() {  # the client with no session at all; output and status
    local status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$DESK_TMP" \
        "$DESK_CLIENT" "$@" >"$DESK_ART/out.txt" 2>&1 || status=$?
    DESK_STATUS="$status"
}

desk_step "a start with no display"
run_bare
cat "$DESK_ART/out.txt"
[ "$DESK_STATUS" -eq 1 ] || desk_fail "status $DESK_STATUS, not 1"
out="$(cat "$DESK_ART/out.txt")"
_desk_has "$out" "Не найден графический сеанс" || desk_fail "no Russian message"
_desk_has "$out" "DISPLAY" && _desk_has "$out" "WAYLAND_DISPLAY" || desk_fail "the variables are not named"
[ "$(wc -l <"$DESK_ART/out.txt")" -eq 1 ] || desk_fail "more than the one line"
_desk_has "$out" "Reinstalling" && desk_fail "Qt's own advice came too"

desk_step "a DISPLAY nobody answers on"
dead=5000  # a display number no X server holds
while [ -e "/tmp/.X11-unix/X$dead" ] || [ -e "/tmp/.X$dead-lock" ]; do dead=$((dead + 1)); done
status=0
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=":$dead" \
    XDG_RUNTIME_DIR="$DESK_TMP" "$DESK_CLIENT" >"$DESK_ART/out.txt" 2>&1 || status=$?
cat "$DESK_ART/out.txt"
[ "$status" -eq 1 ] || desk_fail "status $status, not 1"
_desk_has "$(cat "$DESK_ART/out.txt")" "Не удаётся подключиться к графическому сеансу" ||
    desk_fail "no Russian message"

desk_step "a WAYLAND_DISPLAY no compositor serves"
# A socket left by a compositor that ended (it refuses), and a name with no
# socket at all.
python3 -c 'import socket, sys; s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[1])' \
    "$DESK_TMP/wayland-left"
for wayland in wayland-left wayland-none; do
    status=0
    env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY="$wayland" XDG_RUNTIME_DIR="$DESK_TMP" \
        "$DESK_CLIENT" >"$DESK_ART/out.txt" 2>&1 || status=$?
    cat "$DESK_ART/out.txt"
    [ "$status" -eq 1 ] || desk_fail "$wayland: status $status, not 1"
    out="$(cat "$DESK_ART/out.txt")"
    _desk_has "$out" "Не удаётся подключиться к графическому сеансу WAYLAND_DISPLAY=$wayland" ||
        desk_fail "$wayland: no Russian message"
    [ "$(wc -l <"$DESK_ART/out.txt")" -eq 1 ] || desk_fail "$wayland: more than the one line"
done

desk_step "a stale WAYLAND_DISPLAY beside a live DISPLAY: X11, without Qt's warnings"
desk_start_x 800x600x24
desk_start_bus
desk_free_port
on_x11=""
desk_spawn on_x11 env WAYLAND_DISPLAY=wayland-left "$DESK_CLIENT" --server "127.0.0.1:$DESK_PORT" \
    >"$DESK_ART/x11.txt" 2>&1
# No tray on this display: the main window waits on the task bar.
has_main_window() { [ -n "$(desk_window_ids "Клиент")" ]; }
desk_wait_for "the main window exists" 15 has_main_window
kill -0 "$on_x11" || desk_fail "the client ended: $(cat "$DESK_ART/x11.txt")"
desk_stop "$on_x11"
cat "$DESK_ART/x11.txt"
if grep -qiE "wayland|qt\.qpa|platform plugin" "$DESK_ART/x11.txt"; then
    desk_fail "Qt warned: $(cat "$DESK_ART/x11.txt")"
fi

desk_step "--help and --version need no display"
run_bare --version
[ "$DESK_STATUS" -eq 0 ] || desk_fail "--version: status $DESK_STATUS"
_desk_has "$(cat "$DESK_ART/out.txt")" "kormilus-client 1.0.0" || desk_fail "--version: $(cat "$DESK_ART/out.txt")"
run_bare --help
[ "$DESK_STATUS" -eq 0 ] || desk_fail "--help: status $DESK_STATUS"
_desk_has "$(cat "$DESK_ART/out.txt")" "--server" || desk_fail "--help names no --server"
