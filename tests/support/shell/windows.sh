# Looking at the windows on the X display, by name (Cyrillic works). Part of
# lib.sh.
# shellcheck shell=bash
#
#   desk_window_ids NAME     ids of the windows named exactly NAME.
#   desk_mapped_window NAME  prints the id of a viewable window named NAME.
#   desk_is_mapped NAME      true when such a window is viewable.
#   desk_wait_mapped NAME [SECS] / desk_wait_unmapped NAME [SECS]
#   desk_geometry ID         prints "X Y W H" of a window's inside, in root coordinates.
#   desk_frame_extents ID    prints openbox's frame "left right top bottom".

_desk_viewable() { _desk_has "$(xwininfo -id "$1" -stats 2>/dev/null)" "IsViewable"; }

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

desk_geometry() {
    xwininfo -id "$1" 2>/dev/null | awk '
        /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF }
        END { print x, y, w, h }'
}

desk_frame_extents() {
    xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ','
}
