#!/usr/bin/env bash
# The calorie window's access keys with a us,ru keyboard and the Latin group
# active, then with the Russian one. Run under dbus-run-session.
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=tests/accessibility/session.sh
source "$HERE/session.sh"
desk_start_x 1280x1024x24
desk_start_openbox
setxkbmap -layout us,ru
desk_start_server
# No printer, so that the preview's print button opens the save dialog, and a
# home of its own for the page it saves.
export KEYS_HOME="$DESK_TMP/home"
mkdir -p "$KEYS_HOME"
HOME="$KEYS_HOME" CUPS_SERVER="$DESK_TMP/no-cups.sock" start_accessible_client
/usr/bin/python3 "$HERE/keys_test.py"
desk_shot keys_test
