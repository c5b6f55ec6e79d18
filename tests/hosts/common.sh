# Shared by the tray host scripts: their arguments, their run on a private
# session bus (as the user nobody for the hosts that refuse root), the
# StatusNotifierItem protocol through busctl, the keys of a host's menu, and
# the settings of an Xfce login under test.
# Steps, waits, processes, buses and screenshots come from the tests' shell
# library. A host script starts:
#   set -uo pipefail
#   source "$(dirname "$0")/common.sh"
#   host_args NAME "$@"
# and runs its checks once host_session has started it again on its bus.
# shellcheck shell=bash

# shellcheck source=tests/support/shell/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/shell/lib.sh"

# This folder: the host scripts' configuration files lie beside them.
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# host_on_bus: true once host_session has started this script on its bus.
host_on_bus() { [ -n "${KORMILUS_HOSTS_BUS:-}" ]; }

# host_args NAME BIN_DIR [ARTIFACTS]: the arguments of every host script, the
# folder of the built programs and the one its artifacts go under. Sets BIN_DIR,
# ART (ARTIFACTS/NAME, made afresh; on the session bus the folder host_session
# named), and for host_session SCRIPT (this script), RUN (ART) and as_user (no
# other user).
# shellcheck disable=SC2034  # SCRIPT, RUN and as_user are for host_session and the caller
host_args() {
    BIN_DIR="$2"
    ART="${KORMILUS_HOSTS_ART:-${3:-}/$1}"
    SCRIPT="$0"
    RUN="$ART"
    as_user=()
    if ! host_on_bus; then
        rm -rf "$ART"
        mkdir -p "$ART"
    fi
}

# host_home DIR: DIR/home, and DIR/runtime (mode 0700) holding the
# configuration of a session bus that listens there.
host_home() {
    mkdir -p "$1/home" "$1/runtime"
    chmod 700 "$1/runtime"
    private_bus_config "$1/runtime"
}

# host_desktop_entry DIR: the client's desktop entry as installed for the user
# of DIR/home; a shell names the program's windows by it.
host_desktop_entry() {
    mkdir -p "$1/home/.local/share/applications"
    cp "$HERE/../../src/app/share/ru.kormilus.client.desktop" "$1/home/.local/share/applications/"
}

# host_session DIR [VAR=VALUE...]: runs SCRIPT BIN_DIR again, as as_user, on a
# private session bus (dbus-run-session with the configuration host_home wrote),
# with DIR/home as its home and DIR/runtime as its runtime folder, DIR as its
# artifact folder, and the VARs; the bus starts the hosts' settings daemons,
# which see the same folders. Returns the script's status.
host_session() {
    local dir="$1"
    shift
    [ "${#as_user[@]}" -eq 0 ] || chown -R 65534:65534 "$dir"
    "${as_user[@]}" env HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" \
        XDG_CONFIG_HOME="$dir/home/.config" XDG_CACHE_HOME="$dir/home/.cache" \
        XDG_DATA_HOME="$dir/home/.local/share" PATH="$BIN_DIR:/usr/sbin:/usr/bin:/sbin:/bin" \
        DESK_XDG_GIVEN=1 KORMILUS_HOSTS_BUS=1 KORMILUS_HOSTS_ART="$dir" "$@" \
        dbus-run-session --config-file="$dir/runtime/session-bus.conf" -- bash "$SCRIPT" "$BIN_DIR"
}

# host_start_wayland_client: the client on the compositor's Wayland display
# against the sample server, with no printer (printing saves a PDF file through
# the dialog); desk_start_client's variables.
host_start_wayland_client() {
    export CUPS_SERVER="$XDG_RUNTIME_DIR/no-cups.sock"
    # Under the sanitizers: Qt loads Mesa's OpenGL driver for the EGL buffers the
    # widgets never use, and Mesa unloads it at exit, before LeakSanitizer could
    # name the one allocation it keeps; the widgets draw to shared memory anyway.
    [ -z "${ASAN_OPTIONS:-}" ] || export QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=none
    QT_QPA_PLATFORM=wayland desk_start_client
}

# stage_for_nobody NAME SCRIPT [FILE...]: for a host that refuses to run as
# root. Everything then runs as the user nobody, from a copy in a folder nobody
# can reach (a build tree under /root is not): the programs of BIN_DIR, the host
# scripts and the libraries they source, each in its place in the tree, and the
# FILEs (paths in the repository) the test needs beside them. Sets STAGE,
# BIN_DIR, SCRIPT (the copy of tests/hosts/SCRIPT), RUN and as_user; at exit
# the artifacts in RUN are copied back to ART.
# shellcheck disable=SC2034  # STAGE, SCRIPT, RUN and as_user are for the caller
stage_for_nobody() {
    local root file
    root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
    STAGE="$(mktemp -d "/tmp/kormilus-$1.XXXXXX")"
    trap 'cp -r "$STAGE/run/." "$ART/" 2>/dev/null; rm -rf "$STAGE"' EXIT
    mkdir -p "$STAGE/bin" "$STAGE/lib" "$STAGE/tests/hosts" "$STAGE/tests/support/shell" \
        "$STAGE/scripts" "$STAGE/run"
    cp "$BIN_DIR/kormilus-client" "$BIN_DIR/kormilus-demo-server" \
        "$BIN_DIR/kormilus-demo-data.txt" "$STAGE/bin/" || desk_fail "the programs are not built"
    # The print module, where the client looks for it from its own folder.
    cp -r "$BIN_DIR/../lib/kormilus-client" "$STAGE/lib/" || desk_fail "the print module is not built"
    cp "$root"/tests/hosts/*.sh "$STAGE/tests/hosts/"
    cp "$root"/tests/support/shell/*.sh "$STAGE/tests/support/shell/"
    cp "$root/scripts/common.sh" "$STAGE/scripts/"
    for file in "${@:3}"; do
        mkdir -p "$STAGE/$(dirname "$file")"
        cp "$root/$file" "$STAGE/$file"
    done
    # The sanitizer build reads its suppressions as nobody too.
    if [[ "${LSAN_OPTIONS:-}" =~ suppressions=([^:]+) ]]; then
        cp "${BASH_REMATCH[1]}" "$STAGE/tests/hosts/lsan.supp"
        export LSAN_OPTIONS="${LSAN_OPTIONS/${BASH_REMATCH[1]}/$STAGE/tests/hosts/lsan.supp}"
    fi
    chmod 711 "$STAGE"
    chmod -R a+rX "$STAGE/bin" "$STAGE/lib" "$STAGE/tests" "$STAGE/scripts"
    BIN_DIR="$STAGE/bin"
    SCRIPT="$STAGE/tests/hosts/$2"
    RUN="$STAGE/run"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
}

# --- The StatusNotifierItem protocol, through busctl on the session bus ---

sni_items() {
    busctl --user --json=short get-property org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems 2>/dev/null |
        python3 -c 'import json,sys; print("\n".join(json.load(sys.stdin)["data"]))'
}

sni_host_registered() {
    busctl --user get-property org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.kde.StatusNotifierWatcher IsStatusNotifierHostRegistered 2>/dev/null | grep -q true
}

# sni_property SERVICE PATH NAME: a property of the item, as text.
sni_property() {
    busctl --user --json=short get-property "$1" "$2" org.kde.StatusNotifierItem "$3" |
        python3 -c 'import json,sys; print(json.load(sys.stdin)["data"])'
}

# sni_layout SERVICE MENU_PATH [ids]: the exported menu's top level, one item a
# line: "label|enabled" ("-|separator" for a separator); with "ids", the item's
# id first: "id|label|enabled".
sni_layout() {
    busctl --user --json=short call "$1" "$2" com.canonical.dbusmenu GetLayout iias 0 1 0 |
        python3 -c '
import json, sys
layout = json.load(sys.stdin)["data"][1]
for child in layout[2]:
    item_id, props = child["data"][0], child["data"][1]
    value = lambda key, default: props.get(key, {}).get("data", default)
    prefix = "%d|" % item_id if sys.argv[1:] == ["ids"] else ""
    if value("type", "standard") == "separator":
        print(prefix + "-|separator")
    else:
        print(prefix + "%s|%s" % (value("label", ""), str(value("enabled", True)).lower()))
' ${3:+"$3"}
}

# sni_click SERVICE MENU_PATH LABEL: what a host sends when the menu opens and
# the user clicks the item with that label.
sni_click() {
    local id
    id="$(sni_layout "$1" "$2" ids | awk -F'|' -v label="$3" '$2 == label {print $1; exit}')"
    [ -n "$id" ] || return 1
    busctl --user call "$1" "$2" com.canonical.dbusmenu Event isvu "$id" clicked i 0 0
}

sni_registered() { [ -n "$(sni_items)" ]; }
sni_unregistered() { [ -z "$(sni_items)" ]; }

# sni_find_menu ART: the one registered item must export the nine items of the
# tray menu (its first layout is kept in ART/layout-start.txt); sets SERVICE,
# ITEM_PATH and MENU for the other helpers.
sni_find_menu() {
    local item expected
    desk_wait_for "an item in RegisteredStatusNotifierItems" 10 sni_registered
    item="$(sni_items | head -1)"
    SERVICE="${item%%/*}"
    # A watcher lists the item as it was registered (a bus name alone), or
    # with the object's path (GNOME's extension adds none).
    ITEM_PATH=/StatusNotifierItem
    [[ "$item" != */* ]] || ITEM_PATH="/${item#*/}"
    MENU="$(sni_property "$SERVICE" "$ITEM_PATH" Menu)"
    [ "$MENU" != "/NO_DBUSMENU" ] || desk_fail "the item exports no menu"
    sni_layout "$SERVICE" "$MENU" >"$1/layout-start.txt"
    expected="О программе...|-|Настройки|Включить|Выключить|-|Отправить сообщение администратору|-|Выход"
    [ "$(cut -d'|' -f1 "$1/layout-start.txt" | paste -sd'|')" = "$expected" ] ||
        desk_fail "exported layout: $(cat "$1/layout-start.txt")"
}

# sni_states_are "Включить|STATE Выключить|STATE": the exported items 4 and 5.
sni_states_are() {
    [ "$(sni_layout "$SERVICE" "$MENU" | grep -E "^(Включить|Выключить)\|" | paste -sd' ')" = "$1" ]
}
sni_states() { sni_layout "$SERVICE" "$MENU" | paste -sd' '; }

# sni_ended_cleanly PID: the client ended with status 0 and took its item along.
sni_ended_cleanly() {
    desk_wait_exit "$1" 20
    [ "$DESK_STATUS" = 0 ] || desk_fail "the client ended with status $DESK_STATUS"
    desk_poll 10 sni_unregistered || desk_fail "the item is still registered: $(sni_items)"
}

# keys_to LABEL < layout: how many Down keys reach the item in a menu that
# starts with nothing selected (separators and disabled items are skipped).
keys_to() {
    python3 -c '
import sys
target = sys.argv[1]
downs = 0
for line in sys.stdin.read().splitlines():
    label, state = line.rsplit("|", 1)
    if state != "true":
        continue
    downs += 1
    if label == target:
        print(downs)
        sys.exit(0)
sys.exit(1)
' "$1"
}

# start_xfce_session_config XFCONF_DIR: the session's own settings for a login
# under test: no ssh-agent or gpg-agent (they would outlive the session), and
# no session saved at the end (the next login starts from the same defaults).
start_xfce_session_config() {
    cat >"$1/xfce4-session.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-session" version="1.0">
  <property name="general" type="empty">
    <property name="SaveOnExit" type="bool" value="false"/>
    <property name="AutoSave" type="bool" value="false"/>
    <property name="PromptOnLogout" type="bool" value="false"/>
  </property>
  <property name="startup" type="empty">
    <property name="ssh-agent" type="empty">
      <property name="enabled" type="bool" value="false"/>
    </property>
    <property name="gpg-agent" type="empty">
      <property name="enabled" type="bool" value="false"/>
    </property>
  </property>
</channel>
XML
}
