#!/usr/bin/env bash
# Every way out and every close, as a person does it: «Выход» from the tray
# answered Нет and Да (keyboard and mouse), the calorie window's close with Нет
# (the next reply brings it back) and Да, the main window's close with Да, and
# the end of the program while a preview is open. Each end has status 0 and
# takes the tray icon with it.
set -euo pipefail
# shellcheck source=tests/support/shell/lib.sh
source "$(dirname "$0")/../support/shell/lib.sh"
desk_begin exits
desk_start_desktop
desk_start_server
desk_map_cyrillic

CALORIE="Запрос калорийности с сервера"

start_client() {
    desk_start_client
    desk_wait_icon
    desk_wait_mapped "$CALORIE"
    desk_wait_request '$Get_Man_Norm'
}
# The program has ended with status 0 and its icon is gone.
expect_clean_end() {
    desk_wait_exit "$DESK_CLIENT_PID" 20
    [ "$DESK_STATUS" -eq 0 ] || desk_fail "the client ended with status $DESK_STATUS"
    desk_wait_no_icon
}
close_window() { desk_close "$(desk_mapped_window "$1")" "$2"; }
# The box QUESTION stands on the window OWNER (WM_TRANSIENT_FOR), so that a
# window raised later cannot cover it.
expect_on_window() {
    local box owner named
    box="$(desk_mapped_window "$1")" || desk_fail "no box «$1»"
    owner="$(desk_mapped_window "$2")" || desk_fail "no window «$2»"
    named="$(xprop -id "$box" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p')"
    [ -n "$named" ] && [ "$((named))" -eq "$((owner))" ] ||
        desk_fail "the box «$1» stands on ${named:-no window}, not on «$2» ($owner)"
}

desk_step "run 1: «Выход» by keyboard, answered Нет"
start_client
desk_open_tray_menu
desk_key Up Return
desk_wait_mapped "Сервер рецептур"
desk_shot 01-exit-question
expect_on_window "Сервер рецептур" "$CALORIE"  # «Клиент» is hidden
desk_key Escape
desk_wait_unmapped "Сервер рецептур"
desk_wait_icon 2
kill -0 "$DESK_CLIENT_PID" || desk_fail "the client ended after Нет"

desk_step "run 1: the calorie window closed, answered Нет"
close_window "$CALORIE" "Tobrik"
desk_shot 02-close-question
expect_on_window "Tobrik" "$CALORIE"
desk_key Escape
desk_wait_unmapped "$CALORIE"
desk_is_mapped "Сервер рецептур" && desk_fail "the main window's question came too"
kill -0 "$DESK_CLIENT_PID" || desk_fail "the client ended after Нет"
desk_wait_icon 2

desk_step "run 1: the next reply brings the calorie window back"
desk_open_tray_menu
desk_tray_menu_click off
desk_wait_count "отключился" 1
desk_open_tray_menu
desk_tray_menu_click on
desk_wait_count '$GetDishTables' 2
desk_wait_mapped "$CALORIE"
desk_shot 03-back

desk_step "run 1: the main window closed, answered Да"
desk_open_tray_menu
desk_tray_menu_click feat
desk_wait_mapped "Клиент"
close_window "Клиент" "Сервер рецептур"
expect_on_window "Сервер рецептур" "Клиент"
desk_key Return  # Да is the default button
expect_clean_end

desk_step "run 2: «Выход» by mouse, answered Да"
start_client
desk_open_tray_menu
desk_tray_menu_click close
desk_wait_mapped "Сервер рецептур"
desk_key Return
expect_clean_end

desk_step "run 3: the calorie window closed, answered Да, a preview open"
start_client
desk_focus "$(desk_mapped_window "$CALORIE")"
desk_key alt+Cyrillic_pe  # «&Печать»: an empty report shows its box first
desk_wait_mapped "Tobrik"
desk_key Return
desk_wait_mapped "Предварительный просмотр "
desk_shot 04-preview
close_window "$CALORIE" "Tobrik"
expect_on_window "Tobrik" "$CALORIE"
desk_key Return
expect_clean_end
