# Driving the X display as a person does: keys (Russian letters too), clicks,
# the focus, and closing a window. Part of lib.sh.
# shellcheck shell=bash
#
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
    local id="$1" question="$2"
    for _ in 1 2 3; do
        desk_focus "$id"
        desk_poll 2 _desk_is_active "$id" || true
        desk_key alt+F4
        desk_poll 5 desk_is_mapped "$question" && return 0
    done
    desk_fail "window «$question» is mapped: not after Alt+F4 three times"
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
    mapfile -t spare < <(xmodmap -pke | awk '
        $1 == "keycode" && NF == 3 { print $2 }
        $1 == "keycode" && $4 ~ /^XF86/ { multimedia[++n] = $2 }
        END { for (i = 1; i <= n; i++) print multimedia[i] }')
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
