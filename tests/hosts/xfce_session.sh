#!/usr/bin/env bash
# Autostart at login: a real Xfce session (xfce4-session with xfwm4 and
# xfce4-panel) under Xvfb starts the client from the package's autostart entry,
# and does so before its panel has loaded its plugins. Several logins in a row,
# each on a display, session bus and settings of its own; each is judged by the
# watcher's registered items, the windows' frames against the panel's, whether
# «Клиент» is hidden, and a screenshot.
#   xfce_session.sh BIN_DIR ARTIFACT_DIR [LOGINS]
set -uo pipefail
# shellcheck source=tests/hosts/common.sh
source "$(dirname "$0")/common.sh"
host_args xfce-session "$@"
LOGINS="${3:-3}"
ENTRY="$HERE/../../src/app/share/ru.kormilus.client.desktop"

desk_need Xvfb xfce4-session xfwm4 xfce4-panel xwininfo xprop import busctl dbus-run-session python3

if ! host_on_bus; then
    failed=0
    for login in $(seq "$LOGINS"); do
        dir="$ART/login-$login"
        host_home "$dir"
        xfconf="$dir/home/.config/xfce4/xfconf/xfce-perchannel-xml"
        mkdir -p "$xfconf" "$dir/home/.config/autostart"
        cp "$HERE/xfce4-session-panel.xml" "$xfconf/xfce4-panel.xml"
        start_xfce_session_config "$xfconf"
        # The package's own entry, as a user's autostart holds it.
        cp "$ENTRY" "$dir/home/.config/autostart/"
        echo "== login $login of $LOGINS"
        # The session's bus lives as long as the session.
        host_session "$dir" KORMILUS_LOGIN="$login" || failed=1
    done
    [ "$failed" = 0 ] && echo "PASSED: $LOGINS logins (screenshots in $ART)"
    exit "$failed"
fi

KORMILUS_BIN_DIR="$BIN_DIR" desk_begin "xfce-session-$KORMILUS_LOGIN" "$ART"

desk_step "login $KORMILUS_LOGIN: the sample server, and the client's last connection pointing at it"
desk_start_x 1024x768x24
desk_start_server
printf '[Data]\nServer.IP=127.0.0.1\nServer.Port=%s\n' "$DESK_PORT" >"$XDG_CONFIG_HOME/Кормилус.conf"

desk_step "xfce4-session starts the window manager, the panel and the autostart entry"
desk_spawn SESSION xfce4-session >"$DESK_ART/session.log" 2>&1
# What the session started goes with it; they are its children. (On a failure
# the display goes first, after the screenshot, and takes them along.)
stop_session_children() {
    local pid
    for pid in $(pgrep -P "$SESSION" 2>/dev/null); do kill "$pid" 2>/dev/null; done
}
desk_wait_mapped "Запрос калорийности с сервера" 30
desk_wait_request "GetDishTables" 10
CLIENT="$(xprop -id "$(desk_mapped_window "Запрос калорийности с сервера")" _NET_WM_PID |
    sed -n 's/.*= *//p')"
[ -n "$CLIENT" ] || desk_fail "the calorie window names no process"
echo "client $CLIENT"

desk_step "the icon is registered with the panel's watcher, once the panel has loaded"
desk_wait_for "an item in RegisteredStatusNotifierItems" 30 sni_registered
ITEM="$(sni_items | head -1)"
OWNER="$(busctl --user call org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus \
    GetConnectionUnixProcessID s "${ITEM%%/*}" | awk '{print $2}')"
[ "$OWNER" = "$CLIENT" ] || desk_fail "the registered item $ITEM belongs to process $OWNER"

panel_bottom() {
    local id
    id="$(xwininfo -root -tree | awk '/"xfce4-panel": \("xfce4-panel"/ && / 1024x/ {print $1; exit}')"
    [ -n "$id" ] || return 1
    read -r _ y _ h < <(desk_geometry "$id")
    echo $((y + h))
}
# The frame's top edge: the window's inside less the frame the window manager
# announces above it.
frame_top() {
    local id="$1" extents
    extents="$(desk_frame_extents "$id")"
    read -r _ y _ _ < <(desk_geometry "$id")
    [ -n "$extents" ] || return 1
    read -r _ _ top _ <<<"$extents"
    echo $((y - top))
}
below_panel() {
    local id bottom top
    bottom="$(panel_bottom)" || return 1
    id="$(desk_mapped_window "Запрос калорийности с сервера")" || return 1
    top="$(frame_top "$id")" || return 1
    [ "$top" -ge "$bottom" ]
}
desk_step "the calorie window's frame lies below the panel, inside the work area"
desk_poll 15 below_panel ||
    desk_fail "panel ends at $(panel_bottom), the calorie window's frame starts at $(frame_top \
"$(desk_mapped_window "Запрос калорийности с сервера")"); work area: $(xprop -root _NET_WORKAREA)"

client_iconic() {
    local id
    for id in $(desk_window_ids "Клиент"); do
        [[ "$(xprop -id "$id" WM_STATE 2>/dev/null)" == *Iconic* ]] && return 0
    done
    return 1
}
client_gone() { ! desk_is_mapped "Клиент" && ! client_iconic; }
desk_step "«Клиент» is hidden, not left iconic on the task bar"
desk_poll 15 client_gone || desk_fail "«Клиент» is mapped or iconic"
desk_shot "login-$KORMILUS_LOGIN"
{
    echo "panel bottom: $(panel_bottom)"
    echo "calorie frame top: $(frame_top "$(desk_mapped_window "Запрос калорийности с сервера")")"
    echo "items: $(sni_items | paste -sd' ')"
    xprop -root _NET_WORKAREA
} >"$DESK_ART/facts.txt"
cat "$DESK_ART/facts.txt"

desk_step "the host's Activate brings «Клиент»; the task bar groups both windows under the program's name"
busctl --user call "${ITEM%%/*}" "/${ITEM#*/}" org.kde.StatusNotifierItem Activate ii 0 0 ||
    desk_fail "Activate was refused"
desk_wait_mapped "Клиент" 10
# The class stays ASCII (X11 reads it as Latin-1); the group's leader
# carries the name, which Xfce's task bar shows for the group.
client_class_ascii() { _desk_has "$(xwininfo -root -tree)" '"Клиент": ("kormilus-client" "kormilus-client")'; }
desk_poll 5 client_class_ascii ||
    desk_fail "«Клиент» has the class $(xprop -id "$(desk_mapped_window "Клиент")" WM_CLASS)"
LEADER="$(xprop -id "$(desk_mapped_window "Клиент")" WM_CLIENT_LEADER | awk '{print $NF}')"
[[ "$(xprop -id "$LEADER" _NET_WM_NAME)" == *'"Кормилус 5"'* ]] ||
    desk_fail "the window group's leader is named $(xprop -id "$LEADER" _NET_WM_NAME)"
desk_shot "login-$KORMILUS_LOGIN-grouped"

desk_step "the session ends"
stop_session_children
desk_stop "$SESSION"
echo "PASSED login $KORMILUS_LOGIN"
