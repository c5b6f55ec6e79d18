#!/usr/bin/env bash
# A tray that appears after the program started (a panel that loads late at
# login): until then «Клиент» waits minimized on the window manager's side;
# once the tray is there the icon embeds and «Клиент» hides, as when the tray
# was there from the start. The icon then works as usual.
set -euo pipefail
# shellcheck source=tests/support/shell/lib.sh
source "$(dirname "$0")/../support/shell/lib.sh"
desk_begin tray_later
desk_start_x
desk_start_bus
desk_start_openbox
desk_start_server
desk_start_client

main_iconic() {
    local id
    for id in $(desk_window_ids "Клиент"); do
        _desk_has "$(xprop -id "$id" WM_STATE 2>/dev/null)" "Iconic" && return 0
    done
    return 1
}
main_hidden() { ! desk_is_mapped "Клиент" && ! main_iconic; }

desk_step "start-up without a tray: «Клиент» minimized on the window manager's side"
desk_wait_mapped "Запрос калорийности с сервера"
desk_wait_for "«Клиент» is iconic" 10 main_iconic
desk_shot 01-no-tray-yet

desk_step "the tray appears: the icon embeds and «Клиент» hides"
desk_start_trayer
desk_wait_icon 15
desk_wait_for "«Клиент» is neither mapped nor iconic" 10 main_hidden
desk_shot 02-tray-appeared

desk_step "«Настройки» in the tray menu brings «Клиент» back"
desk_open_tray_menu
desk_tray_menu_click feat
desk_wait_mapped "Клиент"
desk_shot 03-settings

desk_step "«Выход», «Да»: status 0 and the icon is gone"
desk_open_tray_menu
desk_tray_menu_click close
desk_wait_mapped "Сервер рецептур"
desk_key Return
desk_wait_exit "$DESK_CLIENT_PID" 20
[ "$DESK_STATUS" -eq 0 ] || desk_fail "the client ended with status $DESK_STATUS"
desk_wait_no_icon
echo "PASSED (screenshots in $DESK_ART)"
