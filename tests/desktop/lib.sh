# Shared library of the tests that start a display: a private X display with a
# real window manager and tray host, the sample server, the real client, and
# polling helpers. Source it from a test script (bash), then call desk_begin
# first; desk_poll, desk_spawn, desk_stop and desk_stop_all work without it.
# The desktop suite, the tray host scripts, the accessibility and the install
# tests all use it.
# shellcheck shell=bash
#
# Every wait is bounded and polls a condition; a failing step ends the test
# with "FAILED at step '...': reason", a screenshot and the logs' tails.
#
# Set up and tear down
#   desk_begin NAME [ART]    private folder, artifact folder $DESK_ART (screenshots,
#                            logs), cleanup of everything started on exit.
#                            Reads KORMILUS_BIN_DIR (the built programs) and
#                            DESK_ARTIFACTS (where artifacts go; default: a folder
#                            beside the programs). Given ART, the artifacts go
#                            there, and what the caller put there stays.
#   desk_need PROGRAM...     skips the test (status 77) when one is not installed.
#   desk_step TEXT           names the step now running (used by desk_fail).
#   desk_fail REASON         screenshot, logs, "FAILED at step ...", exit 1. A test
#                            may define desk_on_failure to keep more (it runs
#                            first). A test that ends with an error elsewhere
#                            still leaves the screenshot.
#   desk_spawn VAR CMD...    starts CMD in the background; its PID goes to VAR
#                            and is stopped by the cleanup, newest first.
#   desk_stop PID            stops one process started here, reaps and forgets it.
#   desk_stop_all            stops all of them, newest first (the cleanup does).
#
# The display
#   desk_start_x [WxHxD]     Xvfb on a free display (-displayfd); exports DISPLAY,
#                            a private XDG_RUNTIME_DIR and XDG_CONFIG_HOME (those
#                            two stay as they are when DESK_XDG_GIVEN is set).
#   desk_start_openbox       the openbox window manager (waits until it manages).
#   desk_start_trayer        the trayer XEmbed tray host (waits for its window).
#   desk_start_bus           a private session bus (exports DBUS_SESSION_BUS_ADDRESS).
#                            Start one before the client: else it takes the
#                            bus of the environment (on a desktop: the user's
#                            own, with its panel) or, with none, libdbus tries
#                            to launch one and leaks its buffer when it cannot.
#   desk_start_desktop       desk_start_x, desk_start_bus, desk_start_openbox and
#                            desk_start_trayer.
#
# The programs
#   desk_start_server [PORT] the sample server on 127.0.0.1, on a free port unless
#                            given; sets DESK_PORT and DESK_SERVER_PID, its log is
#                            $DESK_SERVER_LOG.
#   desk_free_port           sets DESK_PORT to a port nobody listens on (the
#                            sample server takes a free one and is stopped).
#   desk_start_client [ARGS] the real client against that server; sets
#                            DESK_CLIENT_PID, output in $DESK_CLIENT_LOG.
#   desk_wait_exit PID SECS  waits for a child to end; sets DESK_STATUS.
#
# Looking at the screen
#   desk_window_ids NAME     ids of the windows named exactly NAME (Cyrillic works).
#   desk_mapped_window NAME  prints the id of a viewable window named NAME.
#   desk_is_mapped NAME      true when such a window is viewable.
#   desk_wait_mapped NAME [SECS] / desk_wait_unmapped NAME [SECS]
#   desk_icon_window         prints the id of the client's icon embedded in the tray.
#   desk_wait_icon [SECS] / desk_wait_no_icon [SECS]
#   desk_geometry ID         prints "X Y W H" of a window's inside, in root coordinates.
#   desk_frame_extents ID    prints openbox's frame "left right top bottom".
#   desk_popup_window        prints the id of the client's open popup menu.
#   desk_open_tray_menu      right click on the icon; waits for the menu (DESK_MENU).
#   desk_tray_menu_click KEY clicks the tray menu's item with that key (about,
#                            feat, on, off, send_mess, close).
#   desk_wait_menu_closed
#   desk_shot NAME           screenshot $DESK_ART/NAME.png (ImageMagick import;
#                            xwd shows dialogs as black rectangles; grim on a
#                            Wayland display).
#
# Driving it
#   desk_key KEY...          xdotool key to the focused window.
#   desk_map_cyrillic        gives the Russian letters keys of their own (spare
#                            keycodes), so desk_key alt+Cyrillic_pe and
#                            desk_type_ru "борщ" work; xdotool's own
#                            remapping on the fly can lose the first key.
#   desk_type_ru TEXT        types Russian (and ASCII) text.
#   desk_click ID X Y [BTN]  moves the pointer into window ID at (X, Y) and clicks
#                            (button 1 unless given; 3 is the right button).
#   desk_focus ID            activates a window through the window manager.
#   desk_close ID QUESTION   Alt+F4 to the window once it has the focus, until
#                            the window QUESTION is mapped.
#   desk_poll SECS CMD...    polls CMD every 0.1 s until it succeeds; false once
#                            the time is up.
#   desk_wait_for DESC SECS CMD...  the same, failing the test with DESC.
#   desk_server_saw TEXT     true when the sample server's log has TEXT.
#   desk_server_count TEXT   how many lines of the server's log have TEXT.
#   desk_wait_request TEXT [SECS]
#   desk_wait_count TEXT N [SECS]   until N lines of the server's log have TEXT.

DESK_PIDS=()
DESK_STEP="start"
DESK_NAME=""
DESK_TMP=""
DESK_ART=""
DESK_SERVER_LOG=""
DESK_CLIENT_LOG=""
DESK_CLIENT_PID=""
DESK_PORT=""
DESK_STATUS=""
DESK_FAILED=""

# The scripts' polling helper, poll_until.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/common.sh"

desk_begin() {
    DESK_NAME="$1"
    local bin="${KORMILUS_BIN_DIR:?KORMILUS_BIN_DIR names the folder of the built programs}"
    DESK_CLIENT="${DESK_CLIENT:-$bin/kormilus-client}"
    DESK_SERVER="${DESK_SERVER:-$bin/kormilus-demo-server}"
    if [ -n "${2:-}" ]; then
        DESK_ART="$2"
    else
        DESK_ART="${DESK_ARTIFACTS:-$bin/../desktop-artifacts}/$DESK_NAME"
        rm -rf "$DESK_ART"
    fi
    mkdir -p "$DESK_ART"
    DESK_TMP="$(mktemp -d "${TMPDIR:-/tmp}/desk-$DESK_NAME.XXXXXX")"
    chmod 700 "$DESK_TMP"
    DESK_SERVER_LOG="$DESK_ART/server.log"
    DESK_CLIENT_LOG="$DESK_ART/client.log"
    trap desk_cleanup EXIT
    trap 'desk_fail "interrupted"' INT TERM
    echo "desktop test $DESK_NAME; artifacts in $DESK_ART"
}

desk_step() {
    DESK_STEP="$*"
    echo "-- $DESK_STEP"
}

desk_need() {
    local program
    for program in "$@"; do
        command -v "$program" >/dev/null 2>&1 || {
            echo "SKIPPED: $program is not installed"
            exit 77
        }
    done
}

# A screenshot needs a display and a folder to put it in.
_desk_has_display() { [ -n "$DESK_ART" ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; }

desk_fail() {
    trap - INT TERM
    DESK_FAILED=1
    echo "FAILED at step '$DESK_STEP': $*" >&2
    if declare -F desk_on_failure >/dev/null; then desk_on_failure || true; fi
    if _desk_has_display; then desk_shot "failed" >/dev/null 2>&1 || true; fi
    local log
    for log in "$DESK_CLIENT_LOG" "$DESK_SERVER_LOG"; do
        if [ -s "$log" ]; then
            echo "--- last lines of $log" >&2
            tail -20 "$log" >&2
        fi
    done
    if [ -n "$DESK_ART" ] && [ -n "${DISPLAY:-}" ] && command -v xwininfo >/dev/null; then
        xwininfo -root -tree >"$DESK_ART/windows-at-failure.txt" 2>&1 || true
    fi
    local pid state=""
    for pid in "${DESK_PIDS[@]}"; do
        state+=" $pid:$(ps -o comm= -p "$pid" 2>/dev/null || echo gone)"
    done
    echo "display ${DISPLAY:-none}; started here:$state" >&2
    exit 1
}

desk_spawn() {
    local var="$1"
    shift
    "$@" &
    DESK_PIDS+=("$!")
    printf -v "$var" '%s' "$!"
}

desk_stop() {
    _desk_stop_pid "$1"
    local i
    for i in "${!DESK_PIDS[@]}"; do
        [ "${DESK_PIDS[i]}" != "$1" ] || unset 'DESK_PIDS[i]'
    done
    DESK_PIDS=("${DESK_PIDS[@]}")
}

_desk_gone() { ! kill -0 "$1" 2>/dev/null; }

_desk_stop_pid() {
    local pid="$1"
    [ -n "$pid" ] || return 0
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        poll_until 50 _desk_gone "$pid" || kill -9 "$pid" 2>/dev/null || true
    fi
    wait "$pid" 2>/dev/null || true
}

desk_stop_all() {
    local i
    for ((i = ${#DESK_PIDS[@]} - 1; i >= 0; i--)); do
        _desk_stop_pid "${DESK_PIDS[$i]}"
    done
    DESK_PIDS=()
}

desk_cleanup() {
    local status=$?
    if [ "$status" -ne 0 ] && [ -z "$DESK_FAILED" ] && _desk_has_display; then
        desk_shot "failed" >/dev/null 2>&1 || true
    fi
    desk_stop_all
    if [ -n "$DESK_TMP" ]; then rm -rf "$DESK_TMP"; fi
    if [ "$status" -eq 0 ]; then echo "desktop test $DESK_NAME: passed"; fi
}

desk_poll() {
    local seconds="$1"
    shift
    poll_until $((seconds * 10)) "$@"
}

desk_wait_for() {
    local what="$1" seconds="$2"
    shift 2
    desk_poll "$seconds" "$@" || desk_fail "$what: not within $seconds s"
}

# -noreset: an X server resets when its last client leaves, and refuses
# connections meanwhile; the probe below would be that last client.
desk_start_x() {
    local screen="${1:-1280x800x24}"
    local pid
    desk_spawn pid Xvfb -displayfd 5 -screen 0 "$screen" -nolisten tcp -noreset \
        5>"$DESK_TMP/display" >"$DESK_ART/xvfb.log" 2>&1
    _desk_wait_helper "Xvfb names its display" "$pid" "$DESK_ART/xvfb.log" 30 \
        test -s "$DESK_TMP/display"
    export DISPLAY=":$(tr -dc '0-9' <"$DESK_TMP/display")"
    _desk_wait_helper "the display $DISPLAY answers" "$pid" "$DESK_ART/xvfb.log" 30 xdpyinfo_quiet
    if [ -z "${DESK_XDG_GIVEN:-}" ]; then
        export XDG_RUNTIME_DIR="$DESK_TMP/runtime"
        export XDG_CONFIG_HOME="$DESK_TMP/config"
        mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
        chmod 700 "$XDG_RUNTIME_DIR"
    fi
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
    echo "display $DISPLAY"
}

xdpyinfo_quiet() { xdpyinfo >/dev/null 2>&1; }

desk_start_bus() {
    local out
    out="$(dbus-daemon --session --fork --print-address=1 --print-pid=1)" ||
        desk_fail "no session bus"
    export DBUS_SESSION_BUS_ADDRESS="$(sed -n 1p <<<"$out")"
    local pid
    pid="$(sed -n 2p <<<"$out")"
    DESK_PIDS+=("$pid")
}

# Pipes here never end early (grep -q, awk exit): under pipefail the writer's
# SIGPIPE would fail the test. Output is taken whole, then searched.
_desk_has() { [[ "$1" == *"$2"* ]]; }
_desk_viewable() { _desk_has "$(xwininfo -id "$1" -stats 2>/dev/null)" "IsViewable"; }

_desk_wm_running() { _desk_has "$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)" "window id"; }

# Waits for a helper program to be ready, and says so at once when it ended.
_desk_wait_helper() {
    local what="$1" pid="$2" log="$3" seconds="$4"
    shift 4
    poll_until --alive "$pid" $((seconds * 10)) "$@" && return 0
    _desk_gone "$pid" && desk_fail "$what: it ended; its log: $(tail -5 "$log")"
    desk_fail "$what: not within $seconds s; its log: $(tail -5 "$log")"
}

desk_start_openbox() {
    local pid
    desk_spawn pid openbox --sm-disable >"$DESK_ART/openbox.log" 2>&1
    _desk_wait_helper "openbox manages the display" "$pid" "$DESK_ART/openbox.log" 30 \
        _desk_wm_running
}

_desk_trayer_window() { _desk_has "$(xwininfo -root -tree 2>/dev/null)" '"panel": ("panel" "trayer")'; }
desk_start_trayer() {
    local pid
    desk_spawn pid trayer --edge top --align right --widthtype pixel --width 120 \
        --heighttype pixel --height 28 --SetDockType true --transparent false \
        >"$DESK_ART/trayer.log" 2>&1
    _desk_wait_helper "trayer shows its panel" "$pid" "$DESK_ART/trayer.log" 30 _desk_trayer_window
}

desk_start_desktop() {
    desk_start_x "$@"
    desk_start_bus
    desk_start_openbox
    desk_start_trayer
}

_desk_server_port() {
    DESK_PORT="$(sed -n 's/.*Слушаю 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$DESK_SERVER_LOG")"
    [ -n "$DESK_PORT" ]
}

desk_start_server() {
    local pid
    desk_spawn pid "$DESK_SERVER" --listen "127.0.0.1:${1:-0}" >"$DESK_SERVER_LOG" 2>&1
    DESK_SERVER_PID="$pid"
    desk_wait_for "the sample server listens" 10 _desk_server_port
}

desk_free_port() {
    desk_start_server
    desk_stop "$DESK_SERVER_PID"
    DESK_SERVER_PID=""
}

desk_start_client() {
    local pid
    desk_spawn pid "$DESK_CLIENT" --server "127.0.0.1:${DESK_PORT:-400}" "$@" \
        >>"$DESK_CLIENT_LOG" 2>&1
    DESK_CLIENT_PID="$pid"
}

_desk_ended() { ! kill -0 "$1" 2>/dev/null || [ "$(ps -o stat= -p "$1" 2>/dev/null | cut -c1)" = Z ]; }

desk_wait_exit() {
    local pid="$1" seconds="$2"
    desk_wait_for "process $pid ends" "$seconds" _desk_ended "$pid"
    DESK_STATUS=0
    wait "$pid" || DESK_STATUS=$?
}

# Window names in xwininfo's tree: 0x400007 "Клиент": ("kormilus-client" ...
desk_window_ids() {
    local name="$1"
    xwininfo -root -tree 2>/dev/null |
        awk -v want=" \"$name\": " 'index($0, want) { print $1 }'
}

desk_mapped_window() {
    local id
    for id in $(desk_window_ids "$1"); do
        if _desk_viewable "$id"; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

desk_is_mapped() { desk_mapped_window "$1" >/dev/null; }
_desk_not_mapped() { ! desk_is_mapped "$1"; }

desk_wait_mapped() { desk_wait_for "window «$1» is mapped" "${2:-15}" desk_is_mapped "$1"; }
desk_wait_unmapped() { desk_wait_for "window «$1» is gone" "${2:-15}" _desk_not_mapped "$1"; }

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

desk_geometry() {
    xwininfo -id "$1" 2>/dev/null | awk '
        /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF }
        END { print x, y, w, h }'
}

desk_frame_extents() {
    xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ','
}

desk_shot() {
    if [ -n "${WAYLAND_DISPLAY:-}" ]; then
        grim "$DESK_ART/$1.png" 2>/dev/null || return 1
    else
        import -window root "$DESK_ART/$1.png" 2>/dev/null || return 1
    fi
    echo "screenshot $DESK_ART/$1.png"
}

desk_key() { xdotool key --delay 60 "$@"; }

# The button is held for a tenth of a second, as a hand holds it: xdotool's own
# click releases it within microseconds of the press.
desk_click() {
    local id="$1" x="$2" y="$3" button="${4:-1}"
    xdotool mousemove --window "$id" "$x" "$y" mousedown "$button" sleep 0.1 mouseup "$button"
}

desk_focus() { xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus "$1"; }

# Closes a window as a person does, Alt+F4 to the window manager, and waits
# for the question it asks (a window of that name). On a loaded machine the
# focus can arrive after the key, which then goes to another window or
# nowhere: so the key goes only once the window has the focus, and again, at
# most three times, while no question comes.
_desk_is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$(($1))" ]; }
desk_close() {
    local id="$1" question="$2" try
    for try in 1 2 3; do
        desk_focus "$id"
        desk_poll 2 _desk_is_active "$id" || true
        desk_key alt+F4
        desk_poll 5 desk_is_mapped "$question" && return 0
    done
    desk_fail "window «$question» is mapped: not after Alt+F4 three times"
}

# The sample server logs each request as "<tag>REQUEST → REPLY".
desk_server_saw() { grep -qF -- "$1" "$DESK_SERVER_LOG"; }
desk_wait_request() { desk_wait_for "the server receives $1" "${2:-15}" desk_server_saw "$1"; }

desk_server_count() { grep -cF -- "$1" "$DESK_SERVER_LOG" || true; }
_desk_count_is() { [ "$(desk_server_count "$1")" -eq "$2" ]; }
desk_wait_count() {
    desk_wait_for "the server's log has $2 × «$1»" "${3:-15}" _desk_count_is "$1" "$2"
}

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
    local icon attempt i
    for attempt in 1 2 3; do
        icon="$(desk_icon_window)" || desk_fail "no tray icon to click"
        desk_click "$icon" 10 10 3
        for i in $(seq 1 10); do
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

DESK_CYRILLIC="а:Cyrillic_a б:Cyrillic_be в:Cyrillic_ve г:Cyrillic_ghe д:Cyrillic_de
е:Cyrillic_ie ж:Cyrillic_zhe з:Cyrillic_ze и:Cyrillic_i й:Cyrillic_shorti к:Cyrillic_ka
л:Cyrillic_el м:Cyrillic_em н:Cyrillic_en о:Cyrillic_o п:Cyrillic_pe р:Cyrillic_er
с:Cyrillic_es т:Cyrillic_te у:Cyrillic_u ф:Cyrillic_ef х:Cyrillic_ha ц:Cyrillic_tse
ч:Cyrillic_che ш:Cyrillic_sha щ:Cyrillic_shcha ъ:Cyrillic_hardsign ы:Cyrillic_yeru
ь:Cyrillic_softsign э:Cyrillic_e ю:Cyrillic_yu я:Cyrillic_ya"

desk_map_cyrillic() {
    local spare pair sym upper expr=()
    # Empty keycodes first, then those of the multimedia keys no test presses.
    spare=($(xmodmap -pke | awk '$1 == "keycode" && NF == 3 { print $2 }')
        $(xmodmap -pke | awk '$1 == "keycode" && $4 ~ /^XF86/ { print $2 }'))
    local i=0
    for pair in $DESK_CYRILLIC; do
        sym="${pair#*:}"
        upper="Cyrillic_$(tr '[:lower:]' '[:upper:]' <<<"${sym#Cyrillic_}")"
        [ "$i" -lt "${#spare[@]}" ] || desk_fail "not enough spare keycodes for Russian letters"
        expr+=(-e "keycode ${spare[$i]} = $sym $upper")
        i=$((i + 1))
    done
    xmodmap "${expr[@]}" || desk_fail "xmodmap refused the Russian letters"
}

desk_type_ru() {
    local text="$1" ch pair keys=()
    local i
    for ((i = 0; i < ${#text}; i++)); do
        ch="${text:$i:1}"
        case "$ch" in
            " ") keys+=(space) ;;
            [a-zA-Z0-9]) keys+=("$ch") ;;
            ",") keys+=(comma) ;;
            "/") keys+=(slash) ;;
            *)
                local found=""
                for pair in $DESK_CYRILLIC; do
                    if [ "${pair%%:*}" = "$ch" ]; then found="${pair#*:}"; fi
                done
                [ -n "$found" ] || desk_fail "no key for «$ch»"
                keys+=("$found")
                ;;
        esac
    done
    desk_key "${keys[@]}"
}
