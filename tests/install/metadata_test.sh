#!/usr/bin/env bash
# The desktop entry, the autostart entry, the metainfo and the manual pages
# pass the freedesktop and AppStream validators and read without warnings;
# the names they share agree with each other and with the running client.
set -euo pipefail
# shellcheck source=tests/install/lib.sh
source "$(dirname "$0")/lib.sh"

: "${KORMILUS_BUILD_DIR:?}" "${KORMILUS_SOURCE_DIR:?}" "${KORMILUS_APP_ID:?}"
APP_ID="$KORMILUS_APP_ID"
ENTRY="$KORMILUS_SOURCE_DIR/src/app/share/$APP_ID.desktop"
AUTOSTART="$KORMILUS_BUILD_DIR/share/autostart/$APP_ID.desktop"
METAINFO="$KORMILUS_BUILD_DIR/share/$APP_ID.metainfo.xml"
CLIENT="$KORMILUS_BUILD_DIR/bin/kormilus-client"
SCRATCH="$(scratch_dir metadata)"
KORMILUS_BIN_DIR="$KORMILUS_BUILD_DIR/bin" desk_begin metadata "$SCRATCH"

desk_step "desktop-file-validate"
for entry in "$ENTRY" "$AUTOSTART"; do
    out="$(desktop-file-validate "$entry" 2>&1)" || desk_fail "desktop-file-validate $entry: $out"
    [ -z "$out" ] || desk_fail "desktop-file-validate $entry says: $out"
done
grep -qx 'X-GNOME-Autostart-enabled=true' "$AUTOSTART" || desk_fail "the autostart entry is not switched on"
diff <(grep -v '^X-GNOME-Autostart-enabled=' "$AUTOSTART") "$ENTRY" >/dev/null ||
    desk_fail "the autostart entry differs from the desktop entry beyond X-GNOME-Autostart-enabled"

desk_step "appstreamcli validate --no-net"
appstreamcli validate --no-net "$METAINFO" || desk_fail "appstreamcli validate $METAINFO"

desk_step "one id everywhere"
key() { sed -n "s/^$1=//p" "$ENTRY"; }
[ "$(key Icon)" = "$APP_ID" ] || desk_fail "Icon=$(key Icon), not $APP_ID"
[ "$(key Exec)" = "kormilus-client" ] || desk_fail "Exec=$(key Exec)"
grep -q "<id>$APP_ID</id>" "$METAINFO" || desk_fail "the metainfo id is not $APP_ID"
grep -q "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$METAINFO" ||
    desk_fail "the metainfo does not launch $APP_ID.desktop"
grep -q '@' "$METAINFO" && desk_fail "an unfilled @VARIABLE@ in $METAINFO"
for size in 16 22 24 32 48 64 128 256; do
    icon="$KORMILUS_SOURCE_DIR/src/app/share/icons/hicolor/${size}x$size/apps/$APP_ID.png"
    [ -f "$icon" ] || desk_fail "no ${size}x$size icon named $APP_ID"
    [ "$(/usr/bin/identify -format '%wx%h' "$icon")" = "${size}x$size" ] || desk_fail "$icon is not ${size}x$size"
done

# StartupWMClass must be the class the client's windows really carry, or task
# bars cannot tie its windows to the entry. The client runs on a private X
# display (no tray there, so the main window stays on the task bar).
desk_step "StartupWMClass against the running client"
mkdir -p "$SCRATCH/config" "$SCRATCH/xdg" "$SCRATCH/runtime"
chmod 700 "$SCRATCH/runtime"
desk_start_x 800x600x24
desk_start_bus
# A closed port: the client shows its question box and waits, with its window up.
XDG_CONFIG_HOME="$SCRATCH/config" XDG_CONFIG_DIRS="$SCRATCH/xdg" XDG_RUNTIME_DIR="$SCRATCH/runtime" \
    QT_QPA_PLATFORM=xcb desk_spawn client "$CLIENT" --server 127.0.0.1:1 >"$SCRATCH/client.log" 2>&1
class_shown() { xwininfo -root -tree 2>/dev/null | grep -q "(\"kormilus-client\" \"$(key StartupWMClass)\")"; }
desk_poll 15 class_shown || {
    xwininfo -root -tree >&2 || true
    desk_fail "no window of class $(key StartupWMClass) appeared"
}
desk_stop_all

desk_step "manual pages read without warnings and name every option of --help"
for program in kormilus-client kormilus-demo-server; do
    options="$("$KORMILUS_BUILD_DIR/bin/$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)"
    [ -n "$options" ] || desk_fail "$program --help names no option"
    for page in "$KORMILUS_BUILD_DIR/man/man1/$program.1" "$KORMILUS_BUILD_DIR/man/ru_man1/$program.1"; do
        [ -f "$page.gz" ] || desk_fail "$page.gz was not made"
        warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)"
        [ -z "$warnings" ] || desk_fail "$page: $warnings"
        text="$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$page" 2>/dev/null)"
        for option in $options; do
            [ "$option" = "--help-all" ] && continue  # Qt's own, not the program's
            grep -q -- "$option" <<<"$text" || desk_fail "$page does not describe $option"
        done
    done
done
for page in "$KORMILUS_BUILD_DIR"/man/*/kormilus-client.1; do
    text="$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$page" 2>/dev/null)"
    for key in Server.IP Server.Port Zavrel.FontSize TobrikResizeStatus /etc/xdg/Кормилус.conf; do
        grep -q -- "$key" <<<"$text" || desk_fail "$page does not name $key"
    done
done
# Each way the client ends before it reaches a window, with its status; the
# EXIT STATUS section of both pages names every one of them.
desk_step "the exit statuses are the manual pages' ones"
client="$KORMILUS_BUILD_DIR/bin/kormilus-client"
exit_section() {
    LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$1" 2>/dev/null |
        LC_ALL=C.UTF-8 awk '/^(EXIT STATUS|КОД ВОЗВРАТА)$/ {on = 1; next} on && /^[^ ]/ {on = 0} on'
}
exit_case() {
    local expected="$1" why="$2" status=0 page
    shift 2
    "$@" >/dev/null 2>&1 </dev/null || status=$?
    [ "$status" -eq "$expected" ] || desk_fail "$why: status $status, not $expected"
    for page in "$KORMILUS_BUILD_DIR"/man/*/kormilus-client.1; do
        exit_section "$page" | grep -Eq "^ +$expected +[^ ]" ||
            desk_fail "$page: EXIT STATUS does not name $expected ($why)"
    done
    echo "$expected: $why"
}
exit_case 0 "--version" "$client" --version
exit_case 1 "no graphical session" env -u DISPLAY -u WAYLAND_DISPLAY "$client"
exit_case 1 "no X server on DISPLAY" env -u WAYLAND_DISPLAY DISPLAY=:999 "$client"
exit_case 1 "an unknown option" "$client" --no-such-option
exit_case 2 "a malformed --server" "$client" --server 127.0.0.1:0
echo "metadata: all checks passed"
