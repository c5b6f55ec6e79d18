#!/usr/bin/env bash
# The client on Wayland: a headless sway with a bar whose tray is a
# StatusNotifierItem host (waybar, or sway's own swaybar), on a private session
# bus; the client runs with QT_QPA_PLATFORM=wayland and is driven by keys
# (wtype) and by the host's D-Bus calls. sway refuses to run as root: run as
# root, the test runs everything as the unprivileged user nobody.
#   sway.sh BIN_DIR ARTIFACT_DIR waybar|swaybar
set -uo pipefail
# shellcheck source=tests/hosts/common.sh
source "$(dirname "$0")/common.sh"
BAR="${3:-${KORMILUS_HOSTS_BAR:-waybar}}"
host_args "sway-$BAR" "$@"

desk_need sway swaymsg "$BAR" grim wtype busctl dbus-run-session python3 pdfinfo

if ! host_on_bus; then
    if [ "$(id -u)" -eq 0 ]; then
        # wtype writes its keymap to /tmp, whatever TMPDIR says.
        if ! setpriv --reuid=65534 --regid=65534 --clear-groups test -w /tmp; then
            echo "SKIPPED: the user nobody cannot write to /tmp ($(stat -c %a /tmp)), so wtype cannot type"
            exit 77
        fi
        stage_for_nobody hosts sway.sh tests/hosts/waybar.json
    fi
    host_home "$RUN"
    mkdir -p "$RUN/home/.config/waybar"
    cp "$HERE/waybar.json" "$RUN/home/.config/waybar/config"
    bar_command=""
    [ "$BAR" = swaybar ] || bar_command="swaybar_command $BAR"
    cat >"$RUN/home/sway.conf" <<CONF
output HEADLESS-1 resolution 1024x768
default_border normal
bar {
    position top
    $bar_command
}
CONF
    host_session "$RUN" KORMILUS_HOSTS_BAR="$BAR"
    exit $?
fi
KORMILUS_BIN_DIR="$BIN_DIR" desk_begin "sway-$BAR" "$ART"

# The windows sway shows, one "name|focused" a line.
windows() {
    swaymsg -t get_tree 2>/dev/null | python3 -c '
import json, sys
def walk(node):
    if node.get("type") in ("con", "floating_con") and node.get("pid"):
        print("%s|%s" % (node.get("name"), str(node.get("focused")).lower()))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))'
}
window_open() { windows | grep -q "^$1|"; }
window_gone() { ! window_open "$1"; }
window_focused() { windows | grep -qx "$1|true"; }
desk_on_failure() { windows >"$ART/windows-failed.txt"; }
# Each wtype run brings its own keymap, and a key sent right after it can be
# lost on the way: wtype waits a moment, then a Shift goes first.
key() { wtype -s 200 -k Shift_L "$@"; sleep 0.15; }

desk_step "headless sway with $BAR"
export WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1
desk_spawn SWAY sway -c "$HOME/sway.conf" >"$ART/sway.log" 2>&1
# The compositor's socket, wayland-N (its lock file wayland-N.lock lies beside it).
wayland_socket() {
    local path
    for path in "$XDG_RUNTIME_DIR"/wayland-*; do
        if [[ "${path##*/}" =~ ^wayland-[0-9]+$ ]]; then
            echo "${path##*/}"
            return 0
        fi
    done
    return 1
}
has_wayland_socket() { [ -n "$(wayland_socket)" ]; }
desk_wait_for "sway makes a Wayland socket" 20 has_wayland_socket
WAYLAND_DISPLAY="$(wayland_socket)"
export WAYLAND_DISPLAY
has_ipc_socket() { compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock" >/dev/null; }
desk_wait_for "a sway IPC socket" 10 has_ipc_socket
SWAYSOCK="$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock | head -1)"
export SWAYSOCK
desk_wait_for "$BAR registers a StatusNotifierItem host" 20 sni_host_registered

desk_step "the client starts on Wayland against the sample server"
desk_start_server
host_start_wayland_client
CLIENT=$DESK_CLIENT_PID
desk_wait_for "the calorie window opens" 30 window_open "Запрос калорийности с сервера"
window_gone "Клиент" || desk_fail "the main window is open at start-up"

desk_step "the item is registered with an exported menu of nine items"
sni_find_menu "$ART"
desk_shot 01-started

# Headless sway has no pointer device, so nothing can click the bar's item:
# the host's calls are made here as the hosts make them. swaybar's right click
# calls ContextMenu; waybar's opens the exported menu (AboutToShow) and a chosen
# item sends Event "clicked".
desk_step "swaybar's right click, a ContextMenu call: answered at once, our menu pops up"
timeout 5 busctl --user call "$SERVICE" "$ITEM_PATH" org.kde.StatusNotifierItem ContextMenu ii 14 14 ||
    desk_fail "ContextMenu got no reply within 5 s"
# Wayland lets a menu without a window of its own appear only as a window.
desk_poll 10 window_focused "kormilus-client" || desk_fail "no menu popped up: $(windows | paste -sd' ')"
desk_shot 02-context-menu
key -k Escape
desk_poll 10 window_gone "kormilus-client" || desk_fail "the menu did not close on Escape"

desk_step "the menu opens while connected: «Включить» off, «Выключить» on"
busctl --user call "$SERVICE" "$MENU" com.canonical.dbusmenu AboutToShow i 0 >/dev/null ||
    desk_fail "AboutToShow failed"
desk_poll 10 sni_states_are "Включить|false Выключить|true" ||
    desk_fail "states: $(sni_states)"

desk_step "«Выключить», then the menu opens: «Включить» on, «Выключить» off"
sni_click "$SERVICE" "$MENU" "Выключить" >/dev/null || desk_fail "no item «Выключить»"
busctl --user call "$SERVICE" "$MENU" com.canonical.dbusmenu AboutToShow i 0 >/dev/null ||
    desk_fail "AboutToShow failed"
desk_poll 10 sni_states_are "Включить|true Выключить|false" ||
    desk_fail "states: $(sni_states)"
sni_click "$SERVICE" "$MENU" "Включить" >/dev/null || desk_fail "no item «Включить»"
desk_poll 10 sni_states_are "Включить|false Выключить|true" || desk_fail "«Включить» did not connect"

desk_step "«Настройки» opens the main window"
sni_click "$SERVICE" "$MENU" "Настройки" >/dev/null || desk_fail "no item «Настройки»"
desk_poll 10 window_open "Клиент" || desk_fail "the main window «Клиент» did not open"
desk_shot 03-settings

desk_step "«О программе...» shows its box, Enter closes it"
sni_click "$SERVICE" "$MENU" "О программе..." >/dev/null || desk_fail "no item «О программе...»"
desk_poll 10 window_focused "Кормилус 5 версия" || desk_fail "no box «Кормилус 5 версия»"
key -k Return
desk_poll 10 window_gone "Кормилус 5 версия" || desk_fail "the box stayed open"

desk_step "a message to the administrator, typed in Russian, goes to the server"
sni_click "$SERVICE" "$MENU" "Отправить сообщение администратору" >/dev/null ||
    desk_fail "no item «Отправить сообщение администратору»"
desk_poll 10 window_focused "Отправка сообщения администратору" || desk_fail "no input box"
key "Нужен борщ"
key -k Return
desk_poll 10 grep -q "Сообщение администратору: Нужен борщ" "$ART/server.log" ||
    desk_fail "the server got no «\$Mess=Нужен борщ»"

desk_step "the road by keys: a dish, the report, the preview, a PDF page"
CALORIE="Запрос калорийности с сервера"
swaymsg -q "[title=\"^$CALORIE\"] focus" || desk_fail "cannot focus the calorie window"
desk_poll 5 window_focused "$CALORIE" || desk_fail "the calorie window has no focus"
key -k Return  # from the bases into the dishes
key -k Down    # the first dish
desk_poll 10 grep -q "GetHSDishes=Первые блюда<Str>Борщ" "$ART/server.log" ||
    desk_fail "no composition request for the first dish"
sleep 0.5      # the reply the server sent reaches the client
key -k Return  # adds the dish with its own portion: «Добавить (1)»
desk_shot 04-dish-added
# «Печать» (Alt+П) opens a preview with the focus on the page; Tab reaches its
# print button, and with no printer it asks for a PDF file. A key lost on a
# loaded machine would leave the focus unknown: the preview is then closed and
# opened afresh.
PREVIEW="Предварительный просмотр "
print_to_pdf() {
    local attempt
    for attempt in 1 2 3; do
        swaymsg -q "[title=\"^$CALORIE\"] focus"
        desk_poll 5 window_focused "$CALORIE" || continue
        key -M alt -k Cyrillic_pe -m alt
        desk_poll 10 window_focused "$PREVIEW" || continue
        [ "$attempt" -gt 1 ] || desk_shot 05-preview
        key -k Tab -k space
        desk_poll 5 window_open "Сохранить отчет в PDF" && return 0
        echo "attempt $attempt: no dialog; the preview is opened afresh"
        key -k Escape
        desk_poll 5 window_gone "$PREVIEW"
    done
    return 1
}
print_to_pdf || desk_fail "no preview with a «Сохранить отчет в PDF» dialog"
desk_shot 06-save-dialog
key -k Return
pdf_saved() { compgen -G "$HOME/Калорийность *.pdf" >/dev/null; }
desk_poll 10 pdf_saved || desk_fail "no PDF file in $HOME"
PDF="$(compgen -G "$HOME/Калорийность *.pdf" | head -1)"
pdfinfo "$PDF" | grep -Eq "^Pages: +1$" || desk_fail "the PDF is not one page: $(pdfinfo "$PDF")"

desk_step "«Выход», «Нет»: the program goes on"
sni_click "$SERVICE" "$MENU" "Выход" >/dev/null || desk_fail "no item «Выход»"
desk_poll 10 window_focused "Сервер рецептур" || desk_fail "no exit question"
desk_shot 07-exit-question
key -k Escape
desk_poll 10 window_gone "Сервер рецептур" || desk_fail "the question stayed open"
kill -0 "$CLIENT" 2>/dev/null || desk_fail "the client ended on «Нет»"

desk_step "«Выход», «Да»: status 0 and the item is gone"
sni_click "$SERVICE" "$MENU" "Выход" >/dev/null || desk_fail "no item «Выход»"
desk_poll 10 window_focused "Сервер рецептур" || desk_fail "no exit question"
key -k Return
sni_ended_cleanly "$CLIENT"
desk_shot 08-ended
echo "PASSED (screenshots in $ART)"
