#!/usr/bin/env bash
# No tray host at all: the main window stays reachable, minimized on the
# window manager's side instead of hidden, and the program still ends cleanly.
set -euo pipefail
# shellcheck source=tests/support/shell/lib.sh
source "$(dirname "$0")/../support/shell/lib.sh"
desk_begin no_tray
desk_start_x
desk_start_bus
desk_start_openbox
desk_start_server
desk_start_client

desk_step "start-up without a tray host"
desk_wait_mapped "Запрос калорийности с сервера"
desk_icon_window >/dev/null && desk_fail "an icon without a tray host"
main_ids="$(desk_window_ids "Клиент")"
[ -n "$main_ids" ] || desk_fail "the main window has no window at all"
iconic=""
for id in $main_ids; do
    if _desk_has "$(xprop -id "$id" WM_STATE 2>/dev/null)" "Iconic"; then iconic="$id"; fi
done
[ -n "$iconic" ] || desk_fail "the main window is not minimized on the window manager's side"
desk_shot 01-no-tray

desk_step "the window manager brings the main window back"
xdotool windowactivate "$iconic" >/dev/null 2>&1 || xdotool windowmap "$iconic"
desk_wait_mapped "Клиент"
desk_shot 02-main-window

desk_step "closing it asks, and Да ends the program"
desk_close "$(desk_mapped_window "Клиент")" "Сервер рецептур"
desk_key Return
desk_wait_exit "$DESK_CLIENT_PID" 20
[ "$DESK_STATUS" -eq 0 ] || desk_fail "the client ended with status $DESK_STATUS"
