# The private X display, its window manager and screenshots. Part of lib.sh.
# shellcheck shell=bash
#
#   desk_start_x [WxHxD]     Xvfb on a free display (-displayfd); exports DISPLAY,
#                            a private XDG_RUNTIME_DIR and XDG_CONFIG_HOME (those
#                            two stay as they are when DESK_XDG_GIVEN is set).
#   desk_start_openbox       the openbox window manager (waits until it manages).
#   desk_start_desktop [WxHxD]  desk_start_x, desk_start_bus, desk_start_openbox
#                            and desk_start_trayer: the suite's whole desktop.
#   desk_shot NAME           screenshot $DESK_ART/NAME.png (ImageMagick import;
#                            xwd shows dialogs as black rectangles; grim on a
#                            Wayland display).

# -noreset: an X server resets when its last client leaves, and refuses
# connections meanwhile; the probe below would be that last client.
desk_start_x() {
    local screen="${1:-1280x800x24}"
    local pid
    desk_spawn pid Xvfb -displayfd 5 -screen 0 "$screen" -nolisten tcp -noreset \
        5>"$DESK_TMP/display" >"$DESK_ART/xvfb.log" 2>&1
    _desk_wait_helper "Xvfb names its display" "$pid" "$DESK_ART/xvfb.log" 30 \
        test -s "$DESK_TMP/display"
    DISPLAY=":$(tr -dc '0-9' <"$DESK_TMP/display")"
    export DISPLAY
    _desk_wait_helper "the display $DISPLAY answers" "$pid" "$DESK_ART/xvfb.log" 30 \
        _desk_display_answers
    if [ -z "${DESK_XDG_GIVEN:-}" ]; then
        export XDG_RUNTIME_DIR="$DESK_TMP/runtime"
        export XDG_CONFIG_HOME="$DESK_TMP/config"
        mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
        chmod 700 "$XDG_RUNTIME_DIR"
    fi
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
    echo "display $DISPLAY"
}

_desk_display_answers() { xdpyinfo >/dev/null 2>&1; }

_desk_wm_running() { _desk_has "$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)" "window id"; }

desk_start_openbox() {
    local pid
    desk_spawn pid openbox --sm-disable >"$DESK_ART/openbox.log" 2>&1
    _desk_wait_helper "openbox manages the display" "$pid" "$DESK_ART/openbox.log" 30 \
        _desk_wm_running
}

desk_start_desktop() {
    desk_start_x "$@"
    desk_start_bus
    desk_start_openbox
    desk_start_trayer
}

# A screenshot needs a display and a folder to put it in.
_desk_has_display() { [ -n "$DESK_ART" ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; }

desk_shot() {
    if [ -n "${WAYLAND_DISPLAY:-}" ]; then
        grim "$DESK_ART/$1.png" 2>/dev/null || return 1
    else
        import -window root "$DESK_ART/$1.png" 2>/dev/null || return 1
    fi
    echo "screenshot $DESK_ART/$1.png"
}
