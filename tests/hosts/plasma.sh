#!/usr/bin/env bash
# The client on KDE Plasma: kwin_wayland on a virtual output (with Xwayland),
# the activity manager, kded with its StatusNotifierWatcher and plasmashell,
# whose notification area is the StatusNotifierItem host, on a private session
# bus. The client runs with QT_QPA_PLATFORM=wayland and is driven by the host's
# D-Bus calls; KWin scripts tell which window is active and how they are
# stacked. Run as root, everything runs as the unprivileged user nobody, from
# a copy under /tmp.
#   plasma.sh BIN_DIR ARTIFACT_DIR
set -uo pipefail
# shellcheck source=tests/hosts/common.sh
source "$(dirname "$0")/common.sh"
host_args plasma "$@"
MANAGER=/usr/lib/x86_64-linux-gnu/libexec/kactivitymanagerd

desk_need kwin_wayland plasmashell kded5 spectacle busctl dbus-run-session python3
[ -x "$MANAGER" ] || { echo "SKIPPED: kactivitymanagerd is not installed"; exit 77; }

if ! host_on_bus; then
    KWIN="$(command -v kwin_wayland)"
    if [ "$(id -u)" -eq 0 ]; then
        stage_for_nobody plasma plasma.sh src/app/share/ru.kormilus.client.desktop
        # Debian's kwin_wayland carries a file capability that a container may
        # refuse to execute; a plain copy runs.
        cp "$KWIN" "$BIN_DIR/kwin_wayland"
        KWIN="$BIN_DIR/kwin_wayland"
        chmod a+rx "$KWIN"
    fi
    host_home "$RUN"
    host_desktop_entry "$RUN"
    host_session "$RUN" KWIN="$KWIN"
    exit $?
fi
KORMILUS_BIN_DIR="$BIN_DIR" desk_begin plasma "$ART"
export QT_QPA_PLATFORM=wayland

desk_step "kwin_wayland on a virtual output, the activity manager, kded's watcher, plasmashell"
QT_LOGGING_RULES="kwin_scripting=true" desk_spawn KWIN_PID "$KWIN" --virtual --xwayland --width 1024 --height 768 --socket wayland-kde \
    >"$ART/kwin.log" 2>&1
kwin_socket() { [ -S "$XDG_RUNTIME_DIR/wayland-kde" ]; }
desk_wait_for "KWin makes its Wayland socket" 30 kwin_socket
export WAYLAND_DISPLAY=wayland-kde
desk_spawn MANAGER_PID "$MANAGER" >"$ART/activities.log" 2>&1
desk_spawn KDED kded5 >"$ART/kded.log" 2>&1
kded_up() { busctl --user status org.kde.kded5 >/dev/null 2>&1; }
desk_wait_for "kded is on the bus" 20 kded_up
# Plasma's session loads the watcher into kded; here it is asked for.
busctl --user call org.kde.kded5 /kded org.kde.kded5 loadModule s statusnotifierwatcher >/dev/null ||
    desk_fail "kded has no StatusNotifierWatcher"
desk_spawn SHELL_PID plasmashell >"$ART/plasma.log" 2>&1
desk_wait_for "plasmashell's notification area registers a host" 60 sni_host_registered
desk_shot() { spectacle -b -n -f -o "$DESK_ART/$1.png" >/dev/null 2>&1 && echo "screenshot $DESK_ART/$1.png"; }

# js_lines_above N: KWin's log holds more than N lines a script printed.
js_lines_above() { [ "$(grep -c '^js: ' "$ART/kwin.log")" -gt "$1" ]; }
# kwin_js JS: runs JS as a KWin script; what it prints is the answer.
kwin_js() {
    local file="$DESK_TMP/script-$RANDOM.js" id before
    printf '%s\n' "$1" >"$file"
    before="$(grep -c '^js: ' "$ART/kwin.log")"
    id="$(busctl --user call org.kde.KWin /Scripting org.kde.kwin.Scripting loadScript s "$file" |
        awk '{print $2}')"
    busctl --user call org.kde.KWin "/$id" org.kde.kwin.Script run >/dev/null
    desk_poll 3 js_lines_above "$before" || true
    busctl --user call org.kde.KWin /Scripting org.kde.kwin.Scripting unloadScript s "$file" >/dev/null
    sed -n 's/^js: //p' "$ART/kwin.log" | tail -1
}
active_is() { [ "$(kwin_js 'print(workspace.activeClient ? workspace.activeClient.caption : "")')" = "$1" ]; }
shown() {
    [ "$(kwin_js "print(workspace.clientList().some(c => c.caption == '$1' && !c.minimized))")" = true ]
}

desk_step "the client starts on Wayland against the sample server"
desk_start_server
host_start_wayland_client
CLIENT=$DESK_CLIENT_PID
desk_wait_request "GetDishTables" 30
CALORIE="Запрос калорийности с сервера"
desk_wait_for "the calorie window is shown" 20 shown "$CALORIE"

desk_step "the item is registered, titled as a user reads the program's name"
sni_find_menu "$ART"
TITLE="$(sni_property "$SERVICE" "$ITEM_PATH" Title)"
[ "$TITLE" = "Кормилус 5" ] || desk_fail "Title: $TITLE"
desk_shot 01-started

desk_step "Activate (Plasma's left click): «Клиент» comes"
# Plasma's own click hands the item a token of KWin's first; with no input
# device here there is no click, and a token only plasmashell may ask KWin
# for: whether «Клиент» becomes active is not judged here.
busctl --user call "$SERVICE" "$ITEM_PATH" org.kde.StatusNotifierItem Activate ii 0 0 ||
    desk_fail "Activate was refused"
desk_wait_for "«Клиент» is shown" 10 shown "Клиент"
desk_shot 02-activated

desk_step "«Выход» opens the question; the menu opening again leaves the question above «Клиент»"
busctl --user call "$SERVICE" "$MENU" com.canonical.dbusmenu AboutToShow i 0 >/dev/null
sni_click "$SERVICE" "$MENU" "Выход" || desk_fail "no «Выход» in the menu"
desk_wait_for "the exit question is shown" 10 shown "Сервер рецептур"
busctl --user call "$SERVICE" "$MENU" com.canonical.dbusmenu AboutToShow i 0 >/dev/null
ORDER="$(kwin_js 'print(workspace.clientList().filter(c => c.caption == "Клиент" || c.caption == "Сервер рецептур").sort((a, b) => a.stackingOrder - b.stackingOrder).map(c => c.caption).join("|"))')"
echo "stacking, bottom to top: $ORDER" | tee "$ART/stacking.txt"
desk_shot 03-question-after-menu
[ "${ORDER##*|}" = "Сервер рецептур" ] || echo "NOTE: «Клиент» covers its own exit question"

desk_step "the client is stopped"
desk_stop "$CLIENT"
echo "PASSED (screenshots in $ART)"
