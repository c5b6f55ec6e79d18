#!/usr/bin/env bash
# Start-up into the tray, and every tray menu command by mouse and by keyboard,
# with the items' states connected and disconnected.
set -euo pipefail
# shellcheck source=tests/support/shell/lib.sh
source "$(dirname "$0")/../support/shell/lib.sh"
desk_begin tray_menu
desk_start_desktop
desk_start_server
desk_map_cyrillic
desk_start_client

desk_step "start-up: the icon embeds, the main window stays hidden"
desk_wait_icon
desk_wait_request '$GetDishTables'
desk_wait_mapped "Запрос калорийности с сервера"
desk_is_mapped "Клиент" && desk_fail "the main window is mapped at start-up"
desk_shot 01-start

desk_step "the menu while connected"
desk_open_tray_menu
desk_shot 02-menu-connected
# Down from no item: О программе, Настройки, then the first enabled item after
# them. Connected, «Включить» is disabled, so it is «Выключить».
desk_key Down Down Down Return
desk_wait_request "отключился"
desk_wait_menu_closed

desk_step "the menu while disconnected: «Включить» by keyboard"
desk_open_tray_menu
desk_shot 03-menu-disconnected
desk_key Down Down Down Return
desk_wait_count "подключился" 2

desk_step "«Выключить» and «Включить» by mouse"
desk_open_tray_menu
desk_tray_menu_click on  # disabled while connected: nothing happens
desk_open_tray_menu_again() { desk_key Escape; desk_wait_menu_closed; desk_open_tray_menu; }
desk_open_tray_menu_again
desk_tray_menu_click off
desk_wait_count "отключился" 2
[ "$(desk_server_count "подключился")" -eq 2 ] || desk_fail "a disabled «Включить» connected"
desk_open_tray_menu
desk_tray_menu_click on
desk_wait_count "подключился" 3

desk_step "«О программе...» by mouse, closed with Enter"
desk_open_tray_menu
desk_tray_menu_click about
desk_wait_mapped "Кормилус 5 версия"
desk_shot 04-about
desk_key Return
desk_wait_unmapped "Кормилус 5 версия"

desk_step "«О программе...» by keyboard"
desk_open_tray_menu
desk_key Down Return
desk_wait_mapped "Кормилус 5 версия"
desk_key Return
desk_wait_unmapped "Кормилус 5 версия"

desk_step "«Отправить сообщение администратору» by keyboard, then cancelled"
desk_open_tray_menu
desk_key Up Up Return
desk_wait_mapped "Отправка сообщения администратору"
desk_shot 05-send-message
desk_type_ru "привет админ 2"
desk_key Return
desk_wait_request "Сообщение администратору: привет админ 2"
desk_open_tray_menu
desk_tray_menu_click send_mess
desk_wait_mapped "Отправка сообщения администратору"
xdotool type --delay 40 "not sent"
desk_key Escape
desk_wait_unmapped "Отправка сообщения администратору"

desk_step "«Настройки» by keyboard shows the main window"
desk_open_tray_menu
desk_key Down Down Return
desk_wait_mapped "Клиент"
desk_shot 06-feat
desk_close "$(desk_mapped_window "Клиент")" "Сервер рецептур"  # the exit question
desk_key Escape  # Нет
desk_wait_unmapped "Сервер рецептур"
desk_is_mapped "Клиент" || desk_fail "the main window went after Нет"

desk_step "«Настройки» by mouse"
xdotool windowminimize "$(desk_mapped_window "Клиент")"
desk_wait_unmapped "Клиент"
desk_open_tray_menu
desk_tray_menu_click feat
desk_wait_mapped "Клиент"

desk_step "nothing sent that the user did not ask for"
desk_server_saw "not sent" && desk_fail "a cancelled message was sent"
sent="$(desk_server_count "Сообщение администратору")"
[ "$sent" -eq 1 ] || desk_fail "messages sent: $sent, not 1"
kill -0 "$DESK_CLIENT_PID" || desk_fail "the client ended"
