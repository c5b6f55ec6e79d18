#!/usr/bin/env bash
# The report page as a user of a long-running program with a theme of their own
# sees it: the visit date and the suggested file name are today's after the
# clock has moved on while the program runs (libfaketime), and the page is
# black on white under a dark and under a high-contrast palette (qt6ct), on
# screen and in the saved PDF, while the controls around it follow the theme.
set -euo pipefail
# shellcheck source=tests/support/shell/lib.sh
source "$(dirname "$0")/../support/shell/lib.sh"
desk_begin report_page
desk_need pdftotext pdftoppm
faketime_lib="$(compgen -G '/usr/lib/*/faketime/libfaketime.so.1' | head -1 || true)"
[ -n "$faketime_lib" ] || {
    echo "SKIPPED: libfaketime (Debian's faketime) is not installed"
    exit 77
}
[ -f /usr/share/qt6ct/colors/darker.conf ] || {
    echo "SKIPPED: qt6ct is not installed"
    exit 77
}
desk_start_desktop 1280x1024x24
desk_start_server
desk_map_cyrillic
CALORIE="Запрос калорийности с сервера"
PREVIEW="Предварительный просмотр "
SAVE="Сохранить отчет в PDF"

# The client's own clock: what CLOCK holds ("+0d", "+2d") is added to the real
# time, read again at every call; timers keep the real monotonic clock.
CLOCK="$DESK_TMP/clock"
echo "+0d" >"$CLOCK"
CLIENT_HOME="$DESK_TMP/home"
mkdir -p "$CLIENT_HOME"
cat >"$DESK_TMP/client" <<EOF
#!/bin/sh
export HOME="$CLIENT_HOME" QT_QPA_PLATFORMTHEME=qt6ct
export LD_PRELOAD="$faketime_lib" FAKETIME_TIMESTAMP_FILE="$CLOCK" FAKETIME_NO_CACHE=1 \\
    FAKETIME_DONT_FAKE_MONOTONIC=1
# The sanitizer build: its runtime need not come first for a preloaded library.
export ASAN_OPTIONS="\${ASAN_OPTIONS:+\$ASAN_OPTIONS:}verify_asan_link_order=0"
exec "$DESK_CLIENT" "\$@"
EOF
chmod +x "$DESK_TMP/client"
DESK_CLIENT="$DESK_TMP/client"

# qt6ct's settings: the Fusion style with the colour scheme given.
use_scheme() {
    mkdir -p "$XDG_CONFIG_HOME/qt6ct"
    printf '[Appearance]\ncolor_scheme_path=%s\ncustom_palette=true\nstyle=Fusion\n' "$1" \
        >"$XDG_CONFIG_HOME/qt6ct/qt6ct.conf"
}
# Black windows and fields, white text, yellow selection: in the order of
# QPalette's roles (window text, button, light, midlight, dark, mid, text,
# bright text, button text, base, window, shadow, highlight, highlighted text,
# link, visited link, alternate base, no role, tooltip base and text, placeholder).
HIGH_CONTRAST="$DESK_TMP/high-contrast.conf"
hc="#ffffffff, #ff000000, #ffffffff, #ffc0c0c0, #ff000000, #ff404040, #ffffffff, #ffffffff"
hc="$hc, #ffffffff, #ff000000, #ff000000, #ff000000, #ffffff00, #ff000000, #ff00ffff"
hc="$hc, #ffff00ff, #ff101010, #ffffffff, #ff000000, #ffffffff, #ffc0c0c0"
printf '[ColorScheme]\nactive_colors=%s\ndisabled_colors=%s\ninactive_colors=%s\n' \
    "$hc" "$hc" "$hc" >"$HIGH_CONTRAST"

# dark_pixels IMAGE WxH+X+Y: how many pixels of the area are darker than mid grey.
dark_pixels() {
    /usr/bin/convert "$1" -crop "$2" +repage -colorspace Gray -threshold 50% \
        -format '%[fx:round(w*h*(1-mean))]' info:
}
# gray_at IMAGE X Y: the grey level (0..255) of one pixel.
gray_at() {
    /usr/bin/convert "$1" -colorspace Gray -format "%[fx:round(255*p{$2,$3})]" info:
}

# The long date of a Russian document: "21 декабря 2026 г.".
russian_date() {
    local months=(января февраля марта апреля мая июня июля августа сентября октября
        ноября декабря)
    local day month year
    read -r day month year <<<"$(date -d "$1" '+%-d %-m %Y')"
    echo "$day ${months[month - 1]} $year г."
}

to_the_preview() {
    desk_wait_mapped "$CALORIE"
    desk_wait_request '$Dishes='
    desk_focus "$(desk_mapped_window "$CALORIE")"
    desk_key Down
    desk_wait_request '$GetDishes=Вторые блюда'
    desk_key Return
    desk_key Down
    desk_wait_request '$GetHSDishes=Вторые блюда<Str>'
    desk_key alt+Cyrillic_yeru ctrl+a 2 0 0 Return
    desk_step "$1: «Печать» opens the preview"
    desk_key alt+Cyrillic_pe
    desk_wait_mapped "$PREVIEW"
    sleep 0.5  # maximized and painted
}

# The preview's page on screen: dark report text on the white sheet, and the
# viewport around it in the theme's colour. The page lies 45, 56 pixels into
# the window (the viewport's and the page's design places); its heading is
# about 60..700, 60..200 on the page.
check_screen_page() {
    local shot="$DESK_ART/$1.png" theme_gray="$2"
    desk_shot "$1"
    local x y _
    read -r x y _ <<<"$(desk_geometry "$(desk_mapped_window "$PREVIEW")")"
    local dark white sheet back
    dark="$(dark_pixels "$shot" "640x140+$((x + 105))+$((y + 116))")"
    white="$(dark_pixels "$shot" "30x30+$((x + 50))+$((y + 61))")"
    sheet="$(gray_at "$shot" $((x + 50)) $((y + 61)))"
    back="$(gray_at "$shot" $((x + 20)) $((y + 200)))"
    echo "$1: $dark dark pixels in the heading, sheet $sheet, viewport $back"
    [ "$sheet" -ge 250 ] && [ "$white" -eq 0 ] || desk_fail "the sheet is not white ($sheet)"
    [ "$dark" -ge 1000 ] || desk_fail "the heading has only $dark dark pixels on the white page"
    [ "$back" -le "$theme_gray" ] || desk_fail "the viewport ($back) does not follow the theme"
}

# The page saved through the dialog under the name it suggests, in the folder
# it opens in (the user's home: there is no Documents folder).
save_suggested() {
    local file
    file="$CLIENT_HOME/Калорийность $(date -d "$1" +%F).pdf"
    desk_click "$(desk_mapped_window "$PREVIEW")" 12 12
    desk_wait_mapped "$SAVE"
    desk_focus "$(desk_mapped_window "$SAVE")"
    desk_key Return
    desk_wait_unmapped "$SAVE"
    desk_wait_for "the suggested file $file is written" 15 test -s "$file"
    SAVED="$file"
}

# The saved page: the visit date of the day given, dark text on white.
check_pdf_page() {
    local pdf="$1" day="$2" name="$3" want
    want="Дата посещения: $(russian_date "$day")"
    pdftotext -layout "$pdf" - | grep -qF "$want" || desk_fail "$pdf lacks «$want»"
    pdftoppm -png -r 96 -singlefile "$pdf" "$DESK_ART/$name"
    local dark
    dark="$(dark_pixels "$DESK_ART/$name.png" 700x300+0+0)"
    echo "$name: «$want», $dark dark pixels in the heading"
    [ "$dark" -ge 1000 ] || desk_fail "the saved page's heading has only $dark dark pixels"
}

export CUPS_SERVER="$DESK_TMP/no-cups.sock"  # no printers: the page goes to a PDF file

desk_step "a dark theme (qt6ct «darker», Fusion), the program started today"
use_scheme /usr/share/qt6ct/colors/darker.conf
desk_start_client
desk_wait_icon
to_the_preview "today"
check_screen_page 01-dark-preview 100
save_suggested today
check_pdf_page "$SAVED" today 02-dark-saved-today
desk_key Escape
desk_wait_unmapped "$PREVIEW"

desk_step "two days later, the same program"
echo "+2d" >"$CLOCK"
desk_focus "$(desk_mapped_window "$CALORIE")"
desk_key alt+Cyrillic_pe
desk_wait_mapped "$PREVIEW"
sleep 0.5
save_suggested "2 days"
check_pdf_page "$SAVED" "2 days" 03-dark-saved-two-days-later
desk_key Escape
desk_wait_unmapped "$PREVIEW"
desk_stop "$DESK_CLIENT_PID"

desk_step "a high-contrast theme: white text on black"
echo "+0d" >"$CLOCK"
rm -f "$CLIENT_HOME"/*.pdf
use_scheme "$HIGH_CONTRAST"
desk_start_client
desk_wait_icon
to_the_preview "high contrast"
check_screen_page 04-high-contrast-preview 20
save_suggested today
check_pdf_page "$SAVED" today 05-high-contrast-saved
desk_key Escape
desk_wait_unmapped "$PREVIEW"
kill -0 "$DESK_CLIENT_PID" || desk_fail "the client ended"
