#!/usr/bin/env bash
# The server log of «Клиент» with thousands of lines from a scripted server:
# the box shows the newest lines, scrolls back and to the end again, takes
# typing, and Tab moves the focus on to the next control.
set -euo pipefail
# shellcheck source=tests/support/shell/lib.sh
source "$(dirname "$0")/../support/shell/lib.sh"
desk_need python3
desk_begin server_log
desk_start_desktop
desk_free_port

# Unknown replies, one of 30 lines and one of 6800 characters among them, in
# the code page of the wire.
# The server then holds the connection open and reads what comes.
LINES=3000
desk_spawn SCRIPTED python3 -c '
import socket, sys
port, lines = int(sys.argv[1]), int(sys.argv[2])
listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", port))
listener.listen(1)
open(sys.argv[3], "w").close()
client, _ = listener.accept()
marker = "<Ґ>".encode("cp1251")
tall = "$Tall=" + "\r\n".join("строка высокого ответа %d" % i for i in range(1, 31))
replies = ["$Строка=%d борщ со сметаной" % i for i in range(1, lines + 1)]
replies.insert(lines - 40, tall)
# Wider than the box, longer than what a log line shows: the box scrolls sideways.
replies.insert(lines - 5, "$Длинная=" + "борщ со сметаной " * 400)
client.sendall(b"".join(r.encode("cp1251") + marker for r in replies))
while client.recv(65536):
    pass
' "$DESK_PORT" "$LINES" "$DESK_TMP/listening"
desk_poll 10 test -e "$DESK_TMP/listening" || desk_fail "the scripted server does not listen"
desk_start_client

desk_step "«Клиент» comes forward with the log of every reply"
desk_wait_icon
desk_open_tray_menu
desk_tray_menu_click feat
desk_wait_mapped "Клиент"
WINDOW="$(desk_mapped_window "Клиент")"
desk_focus "$WINDOW"
shot() { import -window "$WINDOW" "$DESK_ART/$1.png"; echo "screenshot $DESK_ART/$1.png"; }
same() { [ "$(compare -metric AE "$DESK_ART/$1.png" "$DESK_ART/$2.png" null: 2>&1 || true)" = 0 ]; }
# The log lies below the connection rows: a third of the way down.
read -r _ _ WIDTH HEIGHT <<<"$(desk_geometry "$WINDOW")"
LOG_X=$((WIDTH / 2))
LOG_Y=$((HEIGHT / 2))
sleep 1
desk_shot 01-client-with-log

desk_step "the box is at the end; it scrolls back and to the end again"
desk_click "$WINDOW" "$LOG_X" "$LOG_Y"
desk_key ctrl+End
sleep 0.5
shot 02-end
desk_key Prior Prior Prior
sleep 0.5
shot 03-scrolled-back
same 02-end 03-scrolled-back && desk_fail "Page Up did not scroll the log"
desk_key ctrl+End
sleep 0.5
shot 04-end-again
same 02-end 04-end-again || desk_fail "Ctrl+End did not come back to the same end"
desk_key ctrl+Home
sleep 0.5
shot 05-beginning

desk_step "Tab moves the focus from the log to the font size box"
desk_key ctrl+End
desk_key Tab
desk_key 3 1
CONF="$XDG_CONFIG_HOME/Кормилус.conf"
desk_poll 5 grep -q "Zavrel.FontSize=31" "$CONF" ||
    desk_fail "the keys after Tab did not reach the font size box: $(cat "$CONF" 2>&1)"
shot 06-after-tab

desk_step "Shift+Tab comes back to the log, and typing goes into it"
desk_key shift+Tab
sleep 0.5
shot 07-back-in-log
# Nothing else in the window has colour: the ring in the highlight colour.
[ "$(identify -format '%[type]' "$DESK_ART/07-back-in-log.png")" != Grayscale ] ||
    desk_fail "the log with the focus shows no focus ring"
desk_key x y z
sleep 0.5
shot 08-typed
same 07-back-in-log 08-typed && desk_fail "what was typed into the log does not show"
grep -q "Zavrel.FontSize=31" "$CONF" || desk_fail "the typing went to the font size box"
desk_key BackSpace BackSpace BackSpace
sleep 0.5
shot 09-typing-undone
same 07-back-in-log 09-typing-undone || desk_fail "Backspace did not take the typed letters out"
echo "ok: the log shows, scrolls, takes typing, and Tab moves the focus on"
