#!/usr/bin/env bash
# The client on Wayland: a headless sway with a bar whose tray is a
# StatusNotifierItem host (waybar, or sway's own swaybar), on a private session
# bus; the client runs with QT_QPA_PLATFORM=wayland and is driven by keys
# (wtype) and by the host's D-Bus calls. sway refuses to run as root: run as
# root, the test runs everything as the unprivileged user nobody.
#   sway.sh BIN_DIR ARTIFACT_DIR waybar|swaybar
set -uo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/common.sh"
BIN_DIR="$1"
BAR="${3:-${KORMILUS_HOSTS_BAR:-waybar}}"
ART="${2:-}/sway-$BAR"

need sway swaymsg "$BAR" grim wtype busctl dbus-run-session python3 pdfinfo

if [ -z "${KORMILUS_HOSTS_BUS:-}" ]; then
    rm -rf "$ART"
    mkdir -p "$ART"
    RUN="$ART"
    SCRIPT="$0"
    as_user=()
    if [ "$(id -u)" -eq 0 ]; then
        # wtype writes its keymap to /tmp, whatever TMPDIR says.
        if ! setpriv --reuid=65534 --regid=65534 --clear-groups test -w /tmp; then
            echo "SKIPPED: the user nobody cannot write to /tmp ($(stat -c %a /tmp)), so wtype cannot type"
            exit 77
        fi
        # Everything runs as nobody, from a copy in a folder nobody can reach (a
        # build tree under /root is not); the artifacts are copied back at the end.
        STAGE="$(mktemp -d /tmp/kormilus-hosts.XXXXXX)"
        trap 'cp -r "$STAGE/run/." "$ART/" 2>/dev/null; rm -rf "$STAGE"' EXIT
        mkdir -p "$STAGE/bin" "$STAGE/scripts" "$STAGE/run"
        cp "$BIN_DIR/kormilus-client" "$BIN_DIR/kormilus-demo-server" \
            "$BIN_DIR/kormilus-demo-data.txt" "$STAGE/bin/" || fail "the programs are not built"
        cp "$HERE"/*.sh "$HERE/waybar.json" "$STAGE/scripts/"
        # The sanitizer build reads its suppressions as nobody too.
        if [[ "${LSAN_OPTIONS:-}" =~ suppressions=([^:]+) ]]; then
            cp "${BASH_REMATCH[1]}" "$STAGE/scripts/lsan.supp"
            export LSAN_OPTIONS="${LSAN_OPTIONS/${BASH_REMATCH[1]}/$STAGE/scripts/lsan.supp}"
        fi
        chmod 711 "$STAGE"
        chmod -R a+rX "$STAGE/bin" "$STAGE/scripts"
        BIN_DIR="$STAGE/bin"
        SCRIPT="$STAGE/scripts/sway.sh"
        RUN="$STAGE/run"
        as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    fi
    mkdir -p "$RUN/home/.config/waybar" "$RUN/runtime"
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
    chmod 700 "$RUN/runtime"
    private_bus_config "$RUN/runtime"
    [ "${#as_user[@]}" -eq 0 ] || chown -R 65534:65534 "$RUN"
    "${as_user[@]}" env HOME="$RUN/home" XDG_RUNTIME_DIR="$RUN/runtime" \
        XDG_CONFIG_HOME="$RUN/home/.config" XDG_CACHE_HOME="$RUN/home/.cache" \
        KORMILUS_HOSTS_BUS=1 KORMILUS_HOSTS_ART="$RUN" KORMILUS_HOSTS_BAR="$BAR" \
        dbus-run-session --config-file="$RUN/runtime/session-bus.conf" -- "$SCRIPT" "$BIN_DIR"
    exit $?
fi
ART="$KORMILUS_HOSTS_ART"
trap stop_all EXIT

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
shot() { grim "$ART/$1.png" 2>/dev/null || true; }
on_failure() { shot failed; windows >"$ART/windows-failed.txt"; }
# Each wtype run brings its own keymap, and a key sent right after it can be
# lost on the way: wtype waits a moment, then a Shift goes first.
key() { wtype -s 200 -k Shift_L "$@"; sleep 0.15; }

step "headless sway with $BAR"
export WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1
start_bg "$ART/sway.log" sway -c "$HOME/sway.conf"
wayland_socket() { ls "$XDG_RUNTIME_DIR" | grep -E '^wayland-[0-9]+$' | head -1; }
has_wayland_socket() { [ -n "$(wayland_socket)" ]; }
wait_until 20 has_wayland_socket || fail "sway made no Wayland socket"
export WAYLAND_DISPLAY="$(wayland_socket)"
has_ipc_socket() { compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock" >/dev/null; }
wait_until 10 has_ipc_socket || fail "no sway IPC socket"
export SWAYSOCK="$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock | head -1)"
wait_until 20 sni_host_registered || fail "$BAR registered no StatusNotifierItem host"

step "the client starts on Wayland against the sample server"
start_bg "$ART/server.log" "$BIN_DIR/kormilus-demo-server" --listen 127.0.0.1:0
wait_until 10 grep -q "Слушаю" "$ART/server.log" || fail "the sample server did not start"
PORT="$(grep -o "Слушаю 127.0.0.1:[0-9]*" "$ART/server.log" | cut -d: -f2)"
# No printer: printing saves a PDF file through the dialog.
export CUPS_SERVER="$XDG_RUNTIME_DIR/no-cups.sock"
# Under the sanitizers: Qt loads Mesa's OpenGL driver for the EGL buffers the
# widgets never use, and Mesa unloads it at exit, before LeakSanitizer could
# name the one allocation it keeps; the widgets draw to shared memory anyway.
[ -z "${ASAN_OPTIONS:-}" ] || export QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=none
QT_QPA_PLATFORM=wayland start_bg "$ART/client.log" "$BIN_DIR/kormilus-client" --server "127.0.0.1:$PORT"
CLIENT=$LAST_PID
wait_until 30 window_open "Запрос калорийности с сервера" || fail "no calorie window"
window_gone "Клиент" || fail "the main window is open at start-up"

step "the item is registered with an exported menu of nine items"
sni_find_menu "$ART"
shot 01-started

# Headless sway has no pointer device, so nothing can click the bar's item:
# the host's calls are made here as the hosts make them. swaybar's right click
# calls ContextMenu; waybar's opens the exported menu (AboutToShow) and a chosen
# item sends Event "clicked".
step "swaybar's right click, a ContextMenu call: answered at once, our menu pops up"
timeout 5 busctl --user call "$SERVICE" "$ITEM_PATH" org.kde.StatusNotifierItem ContextMenu ii 14 14 ||
    fail "ContextMenu got no reply within 5 s"
# Wayland lets a menu without a window of its own appear only as a window.
wait_until 10 window_focused "kormilus-client" || fail "no menu popped up: $(windows | paste -sd' ')"
shot 02-context-menu
key -k Escape
wait_until 10 window_gone "kormilus-client" || fail "the menu did not close on Escape"

step "the menu opens while connected: «Включить» off, «Выключить» on"
busctl --user call "$SERVICE" "$MENU" com.canonical.dbusmenu AboutToShow i 0 >/dev/null ||
    fail "AboutToShow failed"
wait_until 10 sni_states_are "Включить|false Выключить|true" ||
    fail "states: $(sni_states)"

step "«Выключить», then the menu opens: «Включить» on, «Выключить» off"
sni_click "$SERVICE" "$MENU" "Выключить" >/dev/null || fail "no item «Выключить»"
busctl --user call "$SERVICE" "$MENU" com.canonical.dbusmenu AboutToShow i 0 >/dev/null ||
    fail "AboutToShow failed"
wait_until 10 sni_states_are "Включить|true Выключить|false" ||
    fail "states: $(sni_states)"
sni_click "$SERVICE" "$MENU" "Включить" >/dev/null || fail "no item «Включить»"
wait_until 10 sni_states_are "Включить|false Выключить|true" || fail "«Включить» did not connect"

step "«Настройки» opens the main window"
sni_click "$SERVICE" "$MENU" "Настройки" >/dev/null || fail "no item «Настройки»"
wait_until 10 window_open "Клиент" || fail "the main window «Клиент» did not open"
shot 03-settings

step "«О программе...» shows its box, Enter closes it"
sni_click "$SERVICE" "$MENU" "О программе..." >/dev/null || fail "no item «О программе...»"
wait_until 10 window_focused "Кормилус 5 версия" || fail "no box «Кормилус 5 версия»"
key -k Return
wait_until 10 window_gone "Кормилус 5 версия" || fail "the box stayed open"

step "a message to the administrator, typed in Russian, goes to the server"
sni_click "$SERVICE" "$MENU" "Отправить сообщение администратору" >/dev/null ||
    fail "no item «Отправить сообщение администратору»"
wait_until 10 window_focused "Отправка сообщения администратору" || fail "no input box"
key "Нужен борщ"
key -k Return
wait_until 10 grep -q "Сообщение администратору: Нужен борщ" "$ART/server.log" ||
    fail "the server got no «\$Mess=Нужен борщ»"

step "the road by keys: a dish, the report, the preview, a PDF page"
CALORIE="Запрос калорийности с сервера"
swaymsg -q "[title=\"^$CALORIE\"] focus" || fail "cannot focus the calorie window"
wait_until 5 window_focused "$CALORIE" || fail "the calorie window has no focus"
key -k Return  # from the bases into the dishes
key -k Down    # the first dish
wait_until 10 grep -q "GetHSDishes=Первые блюда<Str>Борщ" "$ART/server.log" ||
    fail "no composition request for the first dish"
sleep 0.5      # the reply the server sent reaches the client
key -k Return  # adds the dish with its own portion: «Добавить (1)»
shot 04-dish-added
# «Печать» (Alt+П) opens a preview with the focus on the page; Tab reaches its
# print button, and with no printer it asks for a PDF file. A key lost on a
# loaded machine would leave the focus unknown: the preview is then closed and
# opened afresh.
PREVIEW="Предварительный просмотр "
print_to_pdf() {
    local attempt
    for attempt in 1 2 3; do
        swaymsg -q "[title=\"^$CALORIE\"] focus"
        wait_until 5 window_focused "$CALORIE" || continue
        key -M alt -k Cyrillic_pe -m alt
        wait_until 10 window_focused "$PREVIEW" || continue
        [ "$attempt" -gt 1 ] || shot 05-preview
        key -k Tab -k space
        wait_until 5 window_open "Сохранить отчет в PDF" && return 0
        echo "attempt $attempt: no dialog; the preview is opened afresh"
        key -k Escape
        wait_until 5 window_gone "$PREVIEW"
    done
    return 1
}
print_to_pdf || fail "no preview with a «Сохранить отчет в PDF» dialog"
shot 06-save-dialog
key -k Return
pdf_saved() { compgen -G "$HOME/Калорийность *.pdf" >/dev/null; }
wait_until 10 pdf_saved || fail "no PDF file in $HOME"
PDF="$(compgen -G "$HOME/Калорийность *.pdf" | head -1)"
pdfinfo "$PDF" | grep -Eq "^Pages: +1$" || fail "the PDF is not one page: $(pdfinfo "$PDF")"

step "«Выход», «Нет»: the program goes on"
sni_click "$SERVICE" "$MENU" "Выход" >/dev/null || fail "no item «Выход»"
wait_until 10 window_focused "Сервер рецептур" || fail "no exit question"
shot 07-exit-question
key -k Escape
wait_until 10 window_gone "Сервер рецептур" || fail "the question stayed open"
is_running "$CLIENT" || fail "the client ended on «Нет»"

step "«Выход», «Да»: status 0 and the item is gone"
sni_click "$SERVICE" "$MENU" "Выход" >/dev/null || fail "no item «Выход»"
wait_until 10 window_focused "Сервер рецептур" || fail "no exit question"
key -k Return
sni_ended_cleanly "$CLIENT"
shot 08-ended
echo "PASSED (screenshots in $ART)"
