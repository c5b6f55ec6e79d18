#!/usr/bin/env bash
# No graphical session, or a DISPLAY nobody answers on: one Russian line and
# status 1, instead of Qt's abort; --help and --version still work.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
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

desk_step "--help and --version need no display"
run_bare --version
[ "$DESK_STATUS" -eq 0 ] || desk_fail "--version: status $DESK_STATUS"
_desk_has "$(cat "$DESK_ART/out.txt")" "kormilus-client 1.0.0" || desk_fail "--version: $(cat "$DESK_ART/out.txt")"
run_bare --help
[ "$DESK_STATUS" -eq 0 ] || desk_fail "--help: status $DESK_STATUS"
_desk_has "$(cat "$DESK_ART/out.txt")" "--server" || desk_fail "--help names no --server"
