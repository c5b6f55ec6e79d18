#!/usr/bin/env bash
# The tray on Xfce's panel: a StatusNotifierItem host under X11. A private X
# display (openbox and an xfce4-panel holding only its systray plugin) on a
# private session bus; the client is clicked and typed at with xdotool.
#   xfce_panel.sh BIN_DIR ARTIFACT_DIR
set -uo pipefail
# shellcheck source=tests/hosts/common.sh
source "$(dirname "$0")/common.sh"
host_args xfce-panel "$@"

desk_need Xvfb openbox xfce4-panel xdotool xwininfo import busctl dbus-run-session python3

if ! host_on_bus; then
    host_home "$RUN"
    mkdir -p "$RUN/home/.config/xfce4/xfconf/xfce-perchannel-xml"
    cp "$HERE/xfce4-panel.xml" "$RUN/home/.config/xfce4/xfconf/xfce-perchannel-xml/"
    host_session "$RUN"
    exit $?
fi
KORMILUS_BIN_DIR="$BIN_DIR" desk_begin xfce-panel "$ART"

desk_step "private X display with openbox"
desk_start_x 1024x768x24
desk_start_openbox
desk_spawn PANEL xfce4-panel >"$ART/panel.log" 2>&1
desk_wait_for "xfce4-panel registers a StatusNotifierItem host" 20 sni_host_registered

desk_step "the client starts while no server listens"
desk_free_port
desk_start_client
CLIENT=$DESK_CLIENT_PID
desk_wait_mapped "Tobrik" 20
desk_key Escape  # «Нет»: no second attempt
desk_wait_unmapped "Tobrik" 10

desk_step "the item is registered with an exported menu of nine items"
sni_find_menu "$ART"
desk_shot 01-started

# The panel's window holds only the systray plugin: the icon is its first item.
PANEL_ID="$(xwininfo -root -tree | grep '"xfce4-panel": ("xfce4-panel"' | awk '$0 ~ /1024x/ {print $1; exit}')"
[ -n "$PANEL_ID" ] || desk_fail "no panel window"
read -r ICON_X ICON_Y _ ICON_H < <(desk_geometry "$PANEL_ID")
ICON_X=$((ICON_X + 12)) ICON_Y=$((ICON_Y + ICON_H / 2))

# The systray plugin runs in the panel's plugin wrapper, which draws the menu
# as a top-level window of its own.
host_menu_open() {
    local id
    for id in $(xwininfo -root -children | awk '/"wrapper-2.0"/ {print $1}'); do
        xwininfo -id "$id" -stats | awk '/Map State: IsViewable/ {v = 1} /Height:/ {h = $2} END {exit !(v && h > 100)}' &&
            return 0
    done
    return 1
}
host_menu_closed() { ! host_menu_open; }
open_menu() {  # right click on the icon; the states come from the program's mouse-down
    xdotool mousemove "$ICON_X" "$ICON_Y" click 3
    desk_wait_for "the panel draws a menu" 10 host_menu_open
}
choose() {  # LABEL: keys in the open menu, counted from the exported layout
    local downs
    downs="$(sni_layout "$SERVICE" "$MENU" | keys_to "$1")" || desk_fail "«$1» cannot be chosen"
    for _ in $(seq "$downs"); do desk_key Down; done
    desk_key Return
    desk_wait_for "the menu closes" 10 host_menu_closed
}

desk_step "the item is named as a user reads the program's name"
TITLE="$(sni_property "$SERVICE" "$ITEM_PATH" Title)"
[ "$TITLE" = "Кормилус 5" ] || desk_fail "Title: $TITLE"

client_hidden() { ! desk_is_mapped "Клиент"; }
hide_client() {  # minimized, «Клиент» hides itself: only the icon is left
    xdotool windowminimize "$(desk_mapped_window "Клиент")"
    desk_wait_unmapped "Клиент" 10
}
nothing_shows() {  # WHAT: «Клиент» stays hidden for a while after it
    if desk_poll 2 desk_is_mapped "Клиент"; then desk_fail "«Клиент» appeared after $1"; fi
}

desk_step "middle click on the icon (the host's SecondaryActivate): nothing shows"
xdotool mousemove "$ICON_X" "$ICON_Y" click 2
nothing_shows "a middle click"

desk_step "left click on the icon (the host's Activate): «Клиент» comes, normal and in front"
xdotool mousemove "$ICON_X" "$ICON_Y" click 1
desk_wait_mapped "Клиент" 10
desk_shot 01a-activated
hide_client

desk_step "the host's Activate over D-Bus brings «Клиент» back; SecondaryActivate does not"
busctl --user call "$SERVICE" "$ITEM_PATH" org.kde.StatusNotifierItem SecondaryActivate ii 0 0 ||
    desk_fail "SecondaryActivate was refused"
nothing_shows "SecondaryActivate"
busctl --user call "$SERVICE" "$ITEM_PATH" org.kde.StatusNotifierItem Activate ii 0 0 ||
    desk_fail "Activate was refused"
desk_wait_mapped "Клиент" 10
hide_client
client_hidden || desk_fail "«Клиент» did not hide"

desk_step "the panel restarts: the item registers again with the new watcher"
desk_stop "$PANEL"
desk_poll 10 sni_unregistered || desk_fail "the watcher outlived its panel"
desk_spawn PANEL xfce4-panel >>"$ART/panel.log" 2>&1
desk_wait_for "the new panel registers a host" 20 sni_host_registered
desk_wait_for "the item is registered again" 20 sni_registered
[ "$(sni_items)" = "$SERVICE$ITEM_PATH" ] || desk_fail "registered: $(sni_items)"
# While no watcher was there, the icon waited as an X11 tray icon; with the
# item back that one goes, so the panel shows one icon, not two.
# (The tree is taken whole, then searched: under pipefail a grep that stops
# early would fail the pipe.)
x11_icon_gone() { ! _desk_has "$(xwininfo -root -tree)" '"kormilus-client": ("kormilus-client"'; }
desk_poll 10 x11_icon_gone || desk_fail "an X11 icon is left beside the item"
panel_window() { xwininfo -root -tree | awk '/"xfce4-panel": \("xfce4-panel"/ && / 1024x/ {print $1}' | head -1; }
panel_shown() { [ -n "$(panel_window)" ]; }
desk_wait_for "the panel's window" 20 panel_shown
PANEL_ID="$(panel_window)"
read -r ICON_X ICON_Y _ ICON_H < <(desk_geometry "$PANEL_ID")
ICON_X=$((ICON_X + 12)) ICON_Y=$((ICON_Y + ICON_H / 2))
desk_shot 01b-panel-restarted

desk_step "right click while disconnected: «Включить» on, «Выключить» off"
open_menu
desk_poll 10 sni_states_are "Включить|true Выключить|false" ||
    desk_fail "states: $(sni_states)"
desk_shot 02-menu-disconnected

desk_step "«Включить» chosen in the panel's menu connects: the calorie window opens"
desk_start_server "$DESK_PORT"
choose "Включить"
desk_wait_mapped "Запрос калорийности с сервера" 20
desk_wait_request "GetDishTables" 10

desk_step "right click while connected: «Включить» off, «Выключить» on"
open_menu
desk_poll 10 sni_states_are "Включить|false Выключить|true" ||
    desk_fail "states: $(sni_states)"
desk_shot 03-menu-connected

desk_step "«Настройки» maps the main window"
choose "Настройки"
desk_wait_mapped "Клиент" 10
desk_shot 04-settings

desk_step "«Выход», «Нет»: the program goes on"
open_menu
choose "Выход"
desk_wait_mapped "Сервер рецептур" 10
desk_shot 05-exit-question
desk_key Escape
desk_wait_unmapped "Сервер рецептур" 10
kill -0 "$CLIENT" 2>/dev/null || desk_fail "the client ended on «Нет»"

desk_step "«Выход», «Да»: status 0 and the item is gone"
open_menu
choose "Выход"
desk_wait_mapped "Сервер рецептур" 10
desk_key Return
sni_ended_cleanly "$CLIENT"
desk_shot 06-ended
echo "PASSED (screenshots in $ART)"
