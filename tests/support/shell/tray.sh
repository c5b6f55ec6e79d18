# The classic X11 tray: the trayer XEmbed host, the client's icon embedded in
# it, and the menu the client draws at the pointer. Part of lib.sh.
# shellcheck shell=bash
#
#   desk_start_trayer        the trayer XEmbed tray host (waits for its window).
#   desk_icon_window         prints the id of the client's icon embedded in the tray.
#   desk_wait_icon [SECS] / desk_wait_no_icon [SECS]
#   desk_popup_window        prints the id of the client's open popup menu.
#   desk_open_tray_menu      right click on the icon; waits for the menu (DESK_MENU).
#   desk_tray_menu_click KEY clicks the tray menu's item with that key (about,
#                            feat, on, off, send_mess, close).
#   desk_wait_menu_closed [SECS]

DESK_MENU=""

_desk_trayer_window() { _desk_has "$(xwininfo -root -tree 2>/dev/null)" '"panel": ("panel" "trayer")'; }
desk_start_trayer() {
    local pid
    desk_spawn pid trayer --edge top --align right --widthtype pixel --width 120 \
        --heighttype pixel --height 28 --SetDockType true --transparent false \
        >"$DESK_ART/trayer.log" 2>&1
    _desk_wait_helper "trayer shows its panel" "$pid" "$DESK_ART/trayer.log" 30 _desk_trayer_window
}

# The client's icon: a window of the client's class under trayer's panel.
desk_icon_window() {
    local panel
    panel="$(xwininfo -root -tree 2>/dev/null | awk '/"panel": \("panel"/ && !found { print $1; found = 1 }')"
    [ -n "$panel" ] || return 1
    xwininfo -id "$panel" -tree 2>/dev/null |
        awk '/"kormilus-client"/ && !found { print $1; found = 1 } END { exit !found }'
}

_desk_icon_viewable() {
    local id
    id="$(desk_icon_window)" || return 1
    _desk_viewable "$id"
}
_desk_no_icon() { ! desk_icon_window >/dev/null; }

desk_wait_icon() { desk_wait_for "the tray icon is embedded" "${1:-15}" _desk_icon_viewable; }
desk_wait_no_icon() { desk_wait_for "the tray icon is removed" "${1:-10}" _desk_no_icon; }

# Popup menus are override-redirect children of the root with the client's class.
desk_popup_window() {
    local id stats
    for id in $(xwininfo -root -children 2>/dev/null |
        awk '/"kormilus-client": \("kormilus-client"/ { print $1 }'); do
        stats="$(xwininfo -id "$id" -stats 2>/dev/null)"
        if _desk_has "$stats" "Override Redirect State: yes" && _desk_has "$stats" "IsViewable"; then
            echo "$id"
            return 0
        fi
    done
    return 1
}
_desk_menu_open() { DESK_MENU="$(desk_popup_window)"; }
_desk_menu_closed() { ! desk_popup_window >/dev/null; }

# Measured here: a right click that follows a box closed from the keyboard
# within a few tenths of a second can reach Qt's icon window as nothing at all
# (no activation; the same before and after the queued delivery). A person
# clicks again; so does this, at most three times.
desk_open_tray_menu() {
    local icon attempt
    for attempt in 1 2 3; do
        icon="$(desk_icon_window)" || desk_fail "no tray icon to click"
        desk_click "$icon" 10 10 3
        for _ in $(seq 1 10); do
            _desk_menu_open && return 0
            sleep 0.1
        done
        echo "the tray menu did not open on click $attempt"
    done
    desk_fail "the tray menu does not open"
}
desk_wait_menu_closed() { desk_wait_for "the menu closes" "${1:-10}" _desk_menu_closed; }

# Where the tray menu's items are drawn here (fonts-dejavu, Qt's Fusion menu):
# the middle of each row, in pixels from the menu's top.
desk_tray_menu_click() {
    local y
    case "$1" in
        about) y=10 ;; feat) y=34 ;; on) y=56 ;; off) y=78 ;; send_mess) y=102 ;; close) y=126 ;;
        *) desk_fail "no tray menu item $1" ;;
    esac
    desk_click "$DESK_MENU" 40 "$y"
}
