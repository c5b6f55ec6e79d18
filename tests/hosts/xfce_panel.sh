#!/usr/bin/env bash
# The tray on Xfce's panel: a StatusNotifierItem host under X11. A private X
# display (openbox and an xfce4-panel holding only its systray plugin) on a
# private session bus; the client is clicked and typed at with xdotool.
#   xfce_panel.sh BIN_DIR ARTIFACT_DIR
set -uo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/common.sh"
BIN_DIR="$1"
ART="$2/xfce-panel"

need Xvfb openbox xfce4-panel xdotool xwininfo import busctl dbus-run-session python3

if [ -z "${KORMILUS_HOSTS_BUS:-}" ]; then
    rm -rf "$ART"
    mkdir -p "$ART/config/xfce4/xfconf/xfce-perchannel-xml" "$ART/runtime"
    chmod 700 "$ART/runtime"
    cp "$HERE/xfce4-panel.xml" "$ART/config/xfce4/xfconf/xfce-perchannel-xml/"
    # The bus starts the panel's settings daemon: it must see the private folders.
    export XDG_CONFIG_HOME="$ART/config" XDG_RUNTIME_DIR="$ART/runtime" KORMILUS_HOSTS_BUS=1
    private_bus_config "$ART/runtime"
    exec dbus-run-session --config-file="$ART/runtime/session-bus.conf" -- "$0" "$@"
fi
trap stop_all EXIT

window_viewable() {  # NAME: a window of that name is mapped and viewable
    local id
    for id in $(xwininfo -root -tree | grep -F "\"$1\"" | awk '{print $1}'); do
        xwininfo -id "$id" -stats 2>/dev/null | grep -q "IsViewable" && return 0
    done
    return 1
}
window_gone() { ! window_viewable "$1"; }
shot() { import -window root "$ART/$1.png" 2>/dev/null || true; }
on_failure() { shot failed; }

step "private X display with openbox"
start_bg "$ART/xvfb.log" Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$ART/display"
wait_until 10 test -s "$ART/display" || fail "Xvfb gave no display number"
export DISPLAY=":$(head -1 "$ART/display")"
start_bg "$ART/openbox.log" openbox
start_bg "$ART/panel.log" xfce4-panel
wait_until 20 sni_host_registered || fail "xfce4-panel registered no StatusNotifierItem host"

step "the client starts while no server listens"
# A free port: the sample server takes one and is stopped again.
start_bg "$ART/probe.log" "$BIN_DIR/kormilus-demo-server" --listen 127.0.0.1:0
wait_until 10 grep -q "Слушаю" "$ART/probe.log" || fail "the sample server did not start"
PORT="$(grep -o "Слушаю 127.0.0.1:[0-9]*" "$ART/probe.log" | cut -d: -f2)"
stop_one "$LAST_PID"
start_bg "$ART/client.log" "$BIN_DIR/kormilus-client" --server "127.0.0.1:$PORT"
CLIENT=$LAST_PID
wait_until 20 window_viewable "Tobrik" || fail "no box «Соединение не установлено!»"
xdotool key Escape  # «Нет»: no second attempt
wait_until 10 window_gone "Tobrik" || fail "the box did not close on Escape"

step "the item is registered with an exported menu of nine items"
sni_find_menu "$ART"
shot 01-started

# The panel's window holds only the systray plugin: the icon is its first item.
PANEL_ID="$(xwininfo -root -tree | grep '"xfce4-panel": ("xfce4-panel"' | awk '$0 ~ /1024x/ {print $1; exit}')"
[ -n "$PANEL_ID" ] || fail "no panel window"
read -r ICON_X ICON_Y < <(xwininfo -id "$PANEL_ID" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Height/ {h=$2} END {print x + 12, y + int(h / 2)}')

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
    wait_until 10 host_menu_open || fail "the panel drew no menu"
}
choose() {  # LABEL: keys in the open menu, counted from the exported layout
    local downs
    downs="$(sni_layout "$SERVICE" "$MENU" | keys_to "$1")" || fail "«$1» cannot be chosen"
    for _ in $(seq "$downs"); do xdotool key Down; done
    xdotool key Return
    wait_until 10 host_menu_closed || fail "the menu stayed open"
}

step "right click while disconnected: «Включить» on, «Выключить» off"
open_menu
wait_until 10 sni_states_are "Включить|true Выключить|false" ||
    fail "states: $(sni_states)"
shot 02-menu-disconnected

step "«Включить» chosen in the panel's menu connects: the calorie window opens"
start_bg "$ART/server.log" "$BIN_DIR/kormilus-demo-server" --listen "127.0.0.1:$PORT"
wait_until 10 grep -q "Слушаю" "$ART/server.log" || fail "the sample server did not start"
choose "Включить"
wait_until 20 window_viewable "Запрос калорийности с сервера" || fail "no calorie window"
wait_until 10 grep -q "GetDishTables" "$ART/server.log" || fail "no request on the wire"

step "right click while connected: «Включить» off, «Выключить» on"
open_menu
wait_until 10 sni_states_are "Включить|false Выключить|true" ||
    fail "states: $(sni_states)"
shot 03-menu-connected

step "«Настройки» maps the main window"
choose "Настройки"
wait_until 10 window_viewable "Клиент" || fail "the main window «Клиент» is not mapped"
shot 04-settings

step "«Выход», «Нет»: the program goes on"
open_menu
choose "Выход"
wait_until 10 window_viewable "Сервер рецептур" || fail "no exit question"
shot 05-exit-question
xdotool key Escape
wait_until 10 window_gone "Сервер рецептур" || fail "the question stayed open"
is_running "$CLIENT" || fail "the client ended on «Нет»"

step "«Выход», «Да»: status 0 and the item is gone"
open_menu
choose "Выход"
wait_until 10 window_viewable "Сервер рецептур" || fail "no exit question"
xdotool key Return
sni_ended_cleanly "$CLIENT"
shot 06-ended
echo "PASSED (screenshots in $ART)"
