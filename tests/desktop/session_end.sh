#!/usr/bin/env bash
# The session ends under the program: SIGTERM, SIGHUP and SIGINT (with a box
# open, or none), and the X server going away. The program ends at once and
# quietly with status 0: no question, no window mapped after, the icon gone,
# the settings in their file. (Log-off from a real session: xfce_logoff.)
set -euo pipefail
# shellcheck source=tests/support/shell/lib.sh
source "$(dirname "$0")/../support/shell/lib.sh"
# The client is to say nothing; under the sanitizers their runtime would list
# the known leaks it was told to pass over.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"
desk_begin session_end
desk_start_desktop
desk_start_server
CALORIE="Запрос калорийности с сервера"
CONF="$XDG_CONFIG_HOME/Кормилус.conf"
connections=0

# What the client stores as it runs: the connection that worked, the font size.
settings_stored() {
    grep -q "^Server.IP=127.0.0.1$" "$CONF" && grep -q "^Server.Port=$DESK_PORT$" "$CONF" &&
        grep -q "^Zavrel.FontSize=24$" "$CONF"
}
# As from a terminal: SIGINT as the system gives it, not ignored as a shell
# leaves it for the jobs it starts in the background.
started() {
    rm -f "$CONF"
    : >"$DESK_CLIENT_LOG"
    desk_spawn DESK_CLIENT_PID env --default-signal=INT \
        "$DESK_CLIENT" --server "127.0.0.1:$DESK_PORT" >>"$DESK_CLIENT_LOG" 2>&1
    connections=$((connections + 1))
    desk_wait_icon
    desk_wait_count "подключился" "$connections"
    desk_wait_mapped "$CALORIE"
}
ended_quietly() {  # SIGNAL NAME: the client ended as the session asked
    desk_wait_exit "$DESK_CLIENT_PID" 5
    [ "$DESK_STATUS" -eq 0 ] || desk_fail "$1: status $DESK_STATUS, not 0"
    local window
    for window in "$CALORIE" "Клиент" "Сервер рецептур" "Кормилус 5 версия"; do
        desk_is_mapped "$window" && desk_fail "$1: «$window» is still mapped"
    done
    desk_wait_no_icon
    [ ! -s "$DESK_CLIENT_LOG" ] || desk_fail "$1: the client said: $(cat "$DESK_CLIENT_LOG")"
    settings_stored || desk_fail "$1: the settings are not stored: $(cat "$CONF")"
    desk_shot "after-$1"
}
with_box_open() {  # SIGNAL MENU-KEY BOX-TITLE
    desk_step "$1 with «$3» open"
    started
    desk_open_tray_menu
    desk_tray_menu_click "$2"
    desk_wait_mapped "$3"
    desk_shot "before-$1"
    kill -s "$1" "$DESK_CLIENT_PID"
    ended_quietly "$1"
}

with_box_open TERM close "Сервер рецептур"
with_box_open HUP about "Кормилус 5 версия"

desk_step "INT with no box open"
started
kill -s INT "$DESK_CLIENT_PID"
ended_quietly INT

desk_step "INT ignored from the start (a job in the background) stays ignored"
rm -f "$CONF"
desk_start_client
connections=$((connections + 1))
desk_wait_count "подключился" "$connections"
kill -s INT "$DESK_CLIENT_PID"
sleep 1
kill -0 "$DESK_CLIENT_PID" || desk_fail "SIGINT ended a client that was started with it ignored"
kill -s TERM "$DESK_CLIENT_PID"
ended_quietly TERM-after-INT

desk_step "the X server goes away"
other_x=""
desk_spawn other_x Xvfb -displayfd 6 -screen 0 800x600x24 -nolisten tcp -noreset \
    6>"$DESK_TMP/display2" >"$DESK_ART/xvfb2.log" 2>&1
desk_wait_for "the second display" 10 test -s "$DESK_TMP/display2"
on_other=""
desk_spawn on_other env DISPLAY=":$(tr -dc '0-9' <"$DESK_TMP/display2")" \
    "$DESK_CLIENT" --server "127.0.0.1:$DESK_PORT" >"$DESK_ART/display-gone.log" 2>&1
connections=$((connections + 1))
desk_wait_count "подключился" "$connections"
sleep 1
desk_stop "$other_x"
desk_wait_exit "$on_other" 10
[ "$DESK_STATUS" -eq 0 ] || desk_fail "status $DESK_STATUS, not 0: $(cat "$DESK_ART/display-gone.log")"
[ ! -s "$DESK_ART/display-gone.log" ] || desk_fail "it said: $(cat "$DESK_ART/display-gone.log")"
