#!/usr/bin/env bash
# One instance per user and display: a second start hands over to the running
# program, which brings its window forward, and ends with status 0; a start on
# another display is a program of its own.
set -euo pipefail
# shellcheck source=tests/support/shell/lib.sh
source "$(dirname "$0")/../support/shell/lib.sh"
desk_begin one_instance
desk_start_desktop
desk_start_server
desk_start_client
CALORIE="Запрос калорийности с сервера"
desk_wait_icon
desk_wait_mapped "$CALORIE"

second_start() {
    local out="$DESK_ART/second-$1.log" pid
    desk_spawn pid "$DESK_CLIENT" --server "127.0.0.1:$DESK_PORT" >"$out" 2>&1
    desk_wait_exit "$pid" 20
    [ "$DESK_STATUS" -eq 0 ] || desk_fail "the second start ended with status $DESK_STATUS"
    _desk_has "$(cat "$out")" "Кормилус уже запущен" || desk_fail "the second start said: $(cat "$out")"
    [ "$(wc -l <"$out")" -eq 1 ] || desk_fail "the second start said more than one line: $(cat "$out")"
}
icons_in_tray() {
    local panel
    panel="$(xwininfo -root -tree | awk '/"panel": \("panel"/ && !found { print $1; found = 1 }')"
    xwininfo -id "$panel" -tree | grep -c '"kormilus-client": ("kormilus-client"' || true
}

desk_step "a second start while the calorie window is minimized brings it back"
xdotool windowminimize "$(desk_mapped_window "$CALORIE")"
desk_wait_unmapped "$CALORIE"
second_start 1
desk_wait_mapped "$CALORIE"
desk_shot 01-calorie-forward
[ "$(desk_server_count "подключился")" -eq 1 ] || desk_fail "a second connection to the server"
[ "$(icons_in_tray)" -eq 1 ] || desk_fail "$(icons_in_tray) icons in the tray"

desk_step "with the calorie window closed, a second start shows the main window"
desk_close "$(desk_mapped_window "$CALORIE")" "Tobrik"
desk_key Escape  # Нет: only the calorie window closes
desk_wait_unmapped "$CALORIE"
second_start 2
desk_wait_mapped "Клиент"
desk_shot 02-main-forward
[ "$(desk_server_count "подключился")" -eq 1 ] || desk_fail "a second connection to the server"

desk_step "a start on another display is a program of its own"
desk_spawn other_x Xvfb -displayfd 6 -screen 0 800x600x24 -nolisten tcp -noreset \
    6>"$DESK_TMP/display2" >"$DESK_ART/xvfb2.log" 2>&1
desk_wait_for "the second display" 10 test -s "$DESK_TMP/display2"
desk_spawn other env DISPLAY=":$(tr -dc '0-9' <"$DESK_TMP/display2")" \
    "$DESK_CLIENT" --server "127.0.0.1:$DESK_PORT" >"$DESK_ART/other-display.log" 2>&1
desk_wait_count "подключился" 2
# shellcheck disable=SC2154  # desk_spawn sets other
kill -0 "$other" || desk_fail "the start on another display ended"
desk_stop "$other"
kill -0 "$DESK_CLIENT_PID" || desk_fail "the first program ended"
