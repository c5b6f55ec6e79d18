#!/usr/bin/env bash
# The client on GNOME: a headless GNOME Shell (Wayland, a virtual monitor)
# with its AppIndicator extension as the StatusNotifierItem host, on a private
# session bus and a private system bus for its login-manager calls; the client
# runs with QT_QPA_PLATFORM=wayland and is driven by the host's D-Bus calls.
# GNOME Shell refuses to run as root: run as root, the test runs everything as
# the unprivileged user nobody, from a copy under /tmp.
#   gnome_shell.sh BIN_DIR ARTIFACT_DIR
set -uo pipefail
# shellcheck source=tests/hosts/common.sh
source "$(dirname "$0")/common.sh"
host_args gnome-shell "$@"
EXTENSION=ubuntu-appindicators@ubuntu.com

desk_need gnome-shell gnome-screenshot gsettings busctl dbus-daemon dbus-run-session python3 xprop
[ -d "/usr/share/gnome-shell/extensions/$EXTENSION" ] || {
    echo "SKIPPED: GNOME's AppIndicator extension is not installed"
    exit 77
}

if ! host_on_bus; then
    if [ "$(id -u)" -eq 0 ]; then
        stage_for_nobody gnome gnome_shell.sh src/app/share/ru.kormilus.client.desktop \
            tests/hosts/remote_input.py
    fi
    host_home "$RUN"
    host_desktop_entry "$RUN"
    # The system bus GNOME Shell asks for the login manager: nobody answers
    # there, which it takes as a session without one.
    sed -e 's|<type>session</type>|<type>system</type>|' \
        -e "s|<listen>.*</listen>|<listen>unix:path=$RUN/runtime/system_bus_socket</listen>|" \
        -e '/standard_session_servicedirs/d' "$RUN/runtime/session-bus.conf" >"$RUN/runtime/system-bus.conf"
    host_session "$RUN"
    exit $?
fi
KORMILUS_BIN_DIR="$BIN_DIR" desk_begin gnome-shell "$ART"

desk_step "a private system bus, then headless GNOME Shell with the AppIndicator extension"
desk_spawn SYSTEM_BUS dbus-daemon --nofork --config-file="$XDG_RUNTIME_DIR/system-bus.conf" \
    >"$ART/system-bus.log" 2>&1
system_bus_up() { [ -S "$XDG_RUNTIME_DIR/system_bus_socket" ]; }
desk_wait_for "the system bus listens" 10 system_bus_up
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/system_bus_socket"
# A test extension of its own turns on the shell's unsafe mode, so that Eval
# can tell which windows there are and which has the focus.
probe="$XDG_DATA_HOME/gnome-shell/extensions/kormilus-probe@tests"
mkdir -p "$probe"
cat >"$probe/metadata.json" <<'JSON'
{"uuid": "kormilus-probe@tests", "name": "probe", "description": "unsafe mode for tests",
 "shell-version": ["43"]}
JSON
cat >"$probe/extension.js" <<'JS'
function init() {
    return {enable() { global.context.unsafe_mode = true; }, disable() {}};
}
JS
gsettings set org.gnome.shell enabled-extensions "['$EXTENSION', 'kormilus-probe@tests']"
gsettings set org.gnome.shell disable-user-extensions false
# A dark top bar and a light page: where the icon has to read.
desk_spawn SHELL gnome-shell --headless --wayland --virtual-monitor 1024x768 >"$ART/shell.log" 2>&1
export WAYLAND_DISPLAY=wayland-0
desk_wait_for "the extension registers a StatusNotifierItem host" 30 sni_host_registered
unset DISPLAY
desk_shot() { gnome-screenshot -f "$DESK_ART/$1.png" 2>/dev/null && echo "screenshot $DESK_ART/$1.png"; }

# shell_eval JS: the value of JS in the shell, as JSON text.
shell_eval() {
    busctl --user --json=short call org.gnome.Shell /org/gnome/Shell org.gnome.Shell Eval s "$1" |
        python3 -c 'import json,sys; r = json.load(sys.stdin)["data"]; print(r[1] if r[0] else "EVAL-FAILED")'
}
shell_answers() { [ "$(shell_eval 1)" = 1 ]; }
desk_wait_for "the shell answers Eval" 10 shell_answers
focused() { shell_eval 'global.display.focus_window ? global.display.focus_window.get_title() : ""'; }
focused_is() { [ "$(focused)" = "\"$1\"" ]; }
window_js() { echo "global.get_window_actors().map(a => a.meta_window).find(w => w.get_title() == '$1')"; }
shown() { [ "$(shell_eval "!!($(window_js "$1"))")" = true ]; }
# The extension's own indicator of the item: its gestures are the extension's
# own code, which hands the item a token of the shell's before each of them.
INDICATOR="Object.values(Main.panel.statusArea).find(i => i && i._indicator && i._indicator.id == 'kormilus-client')._indicator"
activate_with_token() {  # what a double click on the icon sends
    [ "$(shell_eval "$INDICATOR.open(0, 0, global.display.get_current_time_roundtrip()); 1")" = 1 ] ||
        desk_fail "the extension shows no indicator of the item"
}
token_for_menu() {  # what choosing an item of the shell's menu sends first
    [ "$(shell_eval "$INDICATOR.provideActivationToken(global.display.get_current_time_roundtrip()); 1")" = 1 ] ||
        desk_fail "the extension shows no indicator of the item"
}

desk_step "the client starts on Wayland against the sample server"
desk_start_server
host_start_wayland_client
CLIENT=$DESK_CLIENT_PID
desk_wait_request "GetDishTables" 20

desk_step "the item is registered, titled as a user reads the program's name; its icon on the dark bar"
sni_find_menu "$ART"
TITLE="$(sni_property "$SERVICE" "$ITEM_PATH" Title)"
[ "$TITLE" = "Кормилус 5" ] || desk_fail "Title: $TITLE"
desk_shot 01-started

CALORIE="Запрос калорийности с сервера"
calorie_in_front() {  # the calorie window is activated, and takes the focus
    shell_eval "$(window_js "$CALORIE").activate(global.display.get_current_time_roundtrip()); 1" >/dev/null
    desk_wait_for "the calorie window has the focus" 10 focused_is "$CALORIE"
}
desk_wait_for "the calorie window is shown" 20 shown "$CALORIE"
shown "Клиент" && desk_fail "«Клиент» is shown at start"
overview_closed() { [ "$(shell_eval 'Main.overview.hide(); Main.overview.visible')" = false ]; }
desk_wait_for "the overview is closed" 10 overview_closed
desk_wait_for "the calorie window has the focus" 10 focused_is "$CALORIE"

desk_step "the host's token and Activate: «Клиент» comes, with the keyboard focus"
activate_with_token
desk_wait_for "«Клиент» is shown" 10 shown "Клиент"
desk_poll 10 focused_is "Клиент" || desk_fail "the focus is in $(focused)"
desk_shot 02-activated
app_name_is() {  # the name the shell shows for the program of «Клиент»
    [ "$(shell_eval "imports.gi.Shell.WindowTracker.get_default().get_window_app($(window_js "Клиент")).get_name()")" = '"Кормилус 5"' ]
}
desk_poll 5 app_name_is || desk_fail "the shell names the program otherwise"

desk_step "behind the calorie window, Activate brings «Клиент» to the front again"
calorie_in_front
activate_with_token
desk_poll 10 focused_is "Клиент" || desk_fail "the focus is in $(focused)"
desk_shot 03-in-front-again

desk_step "behind the calorie window, «Настройки» brings «Клиент» in front"
calorie_in_front
token_for_menu
busctl --user call "$SERVICE" "$MENU" com.canonical.dbusmenu AboutToShow i 0 >/dev/null
sni_click "$SERVICE" "$MENU" "Настройки" || desk_fail "no «Настройки» in the menu"
desk_poll 10 focused_is "Клиент" || desk_fail "the focus is in $(focused)"

desk_step "minimized, «Настройки» from the host's menu brings «Клиент» back"
shell_eval "$(window_js "Клиент").minimize(); 1" >/dev/null
desk_wait_for "the calorie window has the focus" 10 focused_is "$CALORIE"
busctl --user call "$SERVICE" "$MENU" com.canonical.dbusmenu AboutToShow i 0 >/dev/null
token_for_menu
sni_click "$SERVICE" "$MENU" "Настройки" || desk_fail "no «Настройки» in the menu"
desk_poll 10 focused_is "Клиент" || desk_fail "the focus is in $(focused)"
[ "$(shell_eval "$(window_js "Клиент").minimized")" = false ] || desk_fail "«Клиент» stays minimized"
desk_shot 04-settings

desk_step "the client on Wayland is stopped"
desk_stop "$CLIENT"
desk_poll 10 sni_unregistered || desk_fail "the item outlived its program"

desk_step "the client through Xwayland"
X11_DISPLAY="$(sed -n 's/.*Using public X11 display \(:[0-9]*\),.*/\1/p' "$ART/shell.log" | head -1)"
[ -n "$X11_DISPLAY" ] || desk_fail "the shell names no X11 display"
XAUTH="$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* 2>/dev/null | head -1)"
DISPLAY="$X11_DISPLAY" XAUTHORITY="$XAUTH" QT_QPA_PLATFORM=xcb desk_start_client
CLIENT=$DESK_CLIENT_PID
desk_wait_for "the calorie window is shown" 30 shown "$CALORIE"
desk_wait_for "the calorie window has the focus" 10 focused_is "$CALORIE"
sni_find_menu "$ART"

desk_step "through Xwayland, «Настройки» brings «Клиент» with the keyboard focus"
token_for_menu
busctl --user call "$SERVICE" "$MENU" com.canonical.dbusmenu AboutToShow i 0 >/dev/null
sni_click "$SERVICE" "$MENU" "Настройки" || desk_fail "no «Настройки» in the menu"
desk_wait_for "«Клиент» is shown" 10 shown "Клиент"
desk_poll 10 focused_is "Клиент" || desk_fail "the focus is in $(focused)"
desk_shot 05-xwayland-settings
desk_poll 5 app_name_is || desk_fail "through Xwayland the shell names the program otherwise"

desk_step "through Xwayland, behind the calorie window, the user's clicks on the icon and on «Настройки»"
# The clicks are the user's own (mutter's remote desktop input): their time
# stamp is newer than any X event the client has seen, and mutter refuses the
# focus to an activation request with an older one. Judged by the shell's
# focus, the X server's active window, and the key typed next.
ICON="Object.values(Main.panel.statusArea).find(i => i && i._indicator && i._indicator.id == 'kormilus-client')"
SETTINGS_ITEM="$ICON.menu._getMenuItems().find(i => i.label && i.label.text == 'Настройки')"
x11_active_title() {
    local id
    id="$(DISPLAY="$X11_DISPLAY" XAUTHORITY="$XAUTH" xprop -root _NET_ACTIVE_WINDOW | awk '{print $NF}')"
    DISPLAY="$X11_DISPLAY" XAUTHORITY="$XAUTH" LC_ALL=C.UTF-8 xprop -id "$id" -notype _NET_WM_NAME 2>/dev/null |
        sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p'
}
x11_active_is() { [ "$(x11_active_title)" = "$1" ]; }
# No banner of the shell's own (its screen lock notice at start) over the menu.
[ "$(shell_eval 'Main.messageTray.getSources().forEach(s => s.destroy()); Main.messageTray.bannerBlocked = true; 1')" = 1 ] ||
    desk_fail "the shell's banners stay"
calorie_in_front
python3 "$HERE/remote_input.py" click "$ICON" wait "$ICON.menu.isOpen" click "$SETTINGS_ITEM" ||
    desk_fail "the clicks did not reach the top bar's menu"
desk_poll 10 focused_is "Клиент" || desk_fail "the focus is in $(focused)"
desk_poll 5 x11_active_is "Клиент" || desk_fail "the X server's active window is «$(x11_active_title)»"
python3 "$HERE/remote_input.py" key 0x37 || desk_fail "the key did not reach the shell"
desk_shot 05b-xwayland-user-clicks

desk_step "through Xwayland, behind the calorie window, Activate brings «Клиент» in front"
calorie_in_front
activate_with_token
desk_poll 10 focused_is "Клиент" || desk_fail "the focus is in $(focused)"
desk_shot 06-xwayland-activated

desk_step "through Xwayland, behind the calorie window, «Настройки» brings «Клиент» in front"
calorie_in_front
token_for_menu
busctl --user call "$SERVICE" "$MENU" com.canonical.dbusmenu AboutToShow i 0 >/dev/null
sni_click "$SERVICE" "$MENU" "Настройки" || desk_fail "no «Настройки» in the menu"
desk_poll 10 focused_is "Клиент" || desk_fail "the focus is in $(focused)"
desk_shot 07-xwayland-settings-behind

desk_step "the client through Xwayland is stopped"
desk_stop "$CLIENT"
echo "PASSED (screenshots in $ART)"
