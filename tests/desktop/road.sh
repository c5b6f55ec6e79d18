#!/usr/bin/env bash
# The road of a typical use, by keyboard: a base, a dish, a portion, the dish
# into the report, the preview, and the printed page. With no printer the page
# is saved as a PDF through the dialog the client shows; with a CUPS queue in
# KORMILUS_CUPS_QUEUE it is printed there as well (cups-pdf).
set -euo pipefail
# shellcheck source=tests/support/shell/lib.sh
source "$(dirname "$0")/../support/shell/lib.sh"
desk_begin road
desk_start_desktop
desk_start_server
desk_map_cyrillic
CALORIE="Запрос калорийности с сервера"
PREVIEW="Предварительный просмотр "

# One A4 page (595 x 842 points), seen as a picture as well.
check_page() {
    local pdf="$1" name="$2" info
    info="$(pdfinfo "$pdf")" || desk_fail "pdfinfo cannot read $pdf"
    [ "$(awk '$1 == "Pages:" { print $2 }' <<<"$info")" = 1 ] ||
        desk_fail "$pdf has not one page: $info"
    _desk_has "$(awk '$1 == "Page" && $2 == "size:"' <<<"$info")" "(A4)" ||
        desk_fail "$pdf is not A4: $info"
    pdftoppm -png -r 50 -singlefile "$pdf" "$DESK_ART/$name"
    echo "page $DESK_ART/$name.png"
}

# The road up to the preview, by keyboard.
to_the_preview() {
    desk_start_client
    desk_wait_icon
    desk_wait_mapped "$CALORIE"
    desk_wait_request '$Dishes='
    desk_focus "$(desk_mapped_window "$CALORIE")"
    desk_step "a base and a dish by keyboard"
    desk_key Down  # «Вторые блюда»
    desk_wait_request '$GetDishes=Вторые блюда'
    desk_key Return  # into the dish list
    desk_key Down
    desk_wait_request '$GetHSDishes=Вторые блюда<Str>'
    desk_step "a portion, Enter adds the dish"
    desk_key alt+Cyrillic_yeru  # «В&ыход»
    desk_key ctrl+a 2 0 0 Return
    desk_shot 01-dish-added
    desk_step "«Печать» opens the preview"
    desk_key alt+Cyrillic_pe
    desk_wait_mapped "$PREVIEW"
    desk_shot 02-preview
}
print_button() {  # the picture button in the preview's top left corner
    desk_click "$(desk_mapped_window "$PREVIEW")" 12 12
}

desk_step "no printer: the page is saved through the dialog"
given_cups_server="${CUPS_SERVER-}"
export CUPS_SERVER="$DESK_TMP/no-cups.sock"  # nothing listens: no printers at all
# A desktop with notification bubbles: the saved file is told there too.
desk_start_bus
desk_spawn NOTIFIER /usr/bin/python3 "$(dirname "$0")/notifications.py" "$DESK_ART/notices.txt" \
    >"$DESK_ART/notifier.log" 2>&1
notifier_up() { busctl --user status org.freedesktop.Notifications >/dev/null 2>&1; }
desk_wait_for "the notification server is on the bus" 10 notifier_up
to_the_preview
print_button
desk_wait_mapped "Сохранить отчет в PDF"
desk_shot 03-save-dialog
desk_focus "$(desk_mapped_window "Сохранить отчет в PDF")"
desk_key ctrl+a
xdotool type --delay 20 "$DESK_ART/saved-report.pdf"
desk_key Return
desk_wait_unmapped "Сохранить отчет в PDF"
desk_wait_for "the PDF file is written" 15 test -s "$DESK_ART/saved-report.pdf"
check_page "$DESK_ART/saved-report.pdf" 04-saved-page
notice_told() { grep -qxF "Кормилус 5|Отчет сохранен в файл: $DESK_ART/saved-report.pdf" "$DESK_ART/notices.txt"; }
desk_wait_for "a notice names the saved file" 10 notice_told
desk_key Escape  # closes the preview
desk_wait_unmapped "$PREVIEW"
kill -0 "$DESK_CLIENT_PID" || desk_fail "the client ended"
desk_stop "$DESK_CLIENT_PID"
if [ -n "$given_cups_server" ]; then export CUPS_SERVER="$given_cups_server"; else unset CUPS_SERVER; fi

if [ -z "${KORMILUS_CUPS_QUEUE:-}" ]; then
    echo "no CUPS queue in KORMILUS_CUPS_QUEUE: the printed page through cups-pdf is not checked"
    exit 0
fi

desk_step "a CUPS queue: the page goes to $KORMILUS_CUPS_QUEUE"
pdf_folder="$(getent passwd "$(id -un)" | cut -d: -f6)/PDF"
mkdir -p "$pdf_folder"
marker="$DESK_TMP/before-print"
touch "$marker"
to_the_preview
print_button
queue_idle() { [ -z "$(lpstat -W not-completed -o "$KORMILUS_CUPS_QUEUE" 2>/dev/null)" ]; }
new_pdf() { [ -n "$(find "$pdf_folder" -name '*.pdf' -newer "$marker" -size +0 2>/dev/null)" ]; }
desk_wait_for "cups-pdf writes the page" 60 new_pdf
desk_wait_for "the queue is done" 60 queue_idle
printed="$(find "$pdf_folder" -name '*.pdf' -newer "$marker" -size +0 | head -1)"
cp "$printed" "$DESK_ART/printed-report.pdf"
check_page "$DESK_ART/printed-report.pdf" 05-printed-page
