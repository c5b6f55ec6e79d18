#!/usr/bin/env bash
# Logging off from a real Xfce session (xfce4-session with xfwm4 and
# xfce4-panel) with the client started by the session's autostart: the client
# ends at once, quietly, with status 0, and asks nothing: no question, no
# window of it mapped, the settings in their file. Several logins in a row.
set -euo pipefail
# The library of the tray host tests: the desktop suite's, and the settings of
# an Xfce login under test.
# shellcheck source=tests/hosts/common.sh
source "$(dirname "$0")/../hosts/common.sh"
# The client is to say nothing; under the sanitizers their runtime would list
# the known leaks it was told to pass over.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"
desk_begin xfce_logoff
desk_need xfce4-session xfce4-session-logout xfwm4 xfce4-panel dbus-run-session
desk_start_x 1280x800x24
desk_start_server
CONF="$XDG_CONFIG_HOME/Кормилус.conf"
STATUS="$DESK_TMP/client.status"
ENVFILE="$DESK_TMP/client.env"

# The autostart entry starts the client through a script that keeps what the
# test needs: the session manager's address and the client's exit status.
cat >"$DESK_TMP/client.sh" <<SH
#!/bin/sh
echo "SESSION_MANAGER=\$SESSION_MANAGER" >"$ENVFILE"
"$DESK_CLIENT" --server "127.0.0.1:$DESK_PORT" >>"$DESK_CLIENT_LOG" 2>&1
echo \$? >"$STATUS"
SH
chmod +x "$DESK_TMP/client.sh"
mkdir -p "$XDG_CONFIG_HOME/autostart"
cat >"$XDG_CONFIG_HOME/autostart/kormilus-test.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=kormilus-test
Exec=$DESK_TMP/client.sh
DESKTOP

# Any window of the client that is mapped: the question, its windows.
client_windows() {
    local window
    for window in "Сервер рецептур" "Запрос калорийности с сервера" "Клиент" "Tobrik"; do
        if desk_is_mapped "$window"; then echo "$window"; fi
    done
}
ended() { [ -s "$STATUS" ]; }

# A login: xfce4-session on a bus of its own, HOME under the test's folder.
SESSION=""
SESSION_BUS=""
start_session() {
    local channel="$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
    mkdir -p "$channel" "$DESK_TMP/home"
    start_xfce_session_config "$channel"
    rm -f "$DESK_TMP/session-bus"
    desk_spawn SESSION env HOME="$DESK_TMP/home" dbus-run-session -- sh -c \
        'echo "$DBUS_SESSION_BUS_ADDRESS" >"$1.new" && mv "$1.new" "$1" && exec xfce4-session' \
        sh "$DESK_TMP/session-bus" >>"$DESK_ART/xfce4-session.log" 2>&1
    desk_wait_for "the session's bus" 20 test -s "$DESK_TMP/session-bus"
    SESSION_BUS="$(cat "$DESK_TMP/session-bus")"
}
# Logs off as the user does, without a dialog, through the session manager
# the client was started by.
log_off() {
    local manager
    manager="$(sed -n 's/^SESSION_MANAGER=//p' "$ENVFILE")"
    [ -n "$manager" ] || desk_fail "no SESSION_MANAGER in the client's environment"
    DBUS_SESSION_BUS_ADDRESS="$SESSION_BUS" SESSION_MANAGER="$manager" \
        xfce4-session-logout --logout || desk_fail "xfce4-session-logout failed"
}

for login in 1 2 3; do
    desk_step "login $login"
    rm -f "$STATUS" "$ENVFILE" "$CONF"
    : >"$DESK_CLIENT_LOG"
    start_session
    desk_wait_count "подключился" "$login" 30
    desk_wait_for "the calorie window is mapped" 15 desk_is_mapped "Запрос калорийности с сервера"
    desk_wait_for "the client knows its session manager" 10 test -s "$ENVFILE"
    sleep 1  # the panel and the window manager settle
    desk_shot "login-$login"

    desk_step "log off $login"
    began=$(date +%s%N)
    log_off
    seen=""
    # Every tenth of a second until the client has ended: what it shows.
    for _ in $(seq 1 100); do
        seen+="$(client_windows)"
        ended && break
        sleep 0.1
    done
    ended || desk_fail "the client has not ended 10 s after the log-off; it shows: $(client_windows)"
    echo "the client ended $((($(date +%s%N) - began) / 1000000)) ms after the log-off"
    [ "$(cat "$STATUS")" -eq 0 ] || desk_fail "status $(cat "$STATUS"), not 0"
    [ -z "$seen" ] || desk_fail "during the log-off the client showed: $seen"
    [ -z "$(client_windows)" ] || desk_fail "mapped after: $(client_windows)"
    [ ! -s "$DESK_CLIENT_LOG" ] || desk_fail "the client said: $(cat "$DESK_CLIENT_LOG")"
    grep -q "^Server.Port=$DESK_PORT$" "$CONF" || desk_fail "the settings are not stored"
    desk_wait_exit "$SESSION" 20
    desk_shot "logged-off-$login"
done
