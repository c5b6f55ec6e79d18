#!/usr/bin/env bash
# The calorie window's access keys with a us,ru keyboard and the Latin group
# active, then with the Russian one. Run under dbus-run-session.
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/session.sh"
desk_start_x 1280x1024x24
desk_start_openbox
setxkbmap -layout us,ru
desk_start_server
start_accessible_client
/usr/bin/python3 "$HERE/keys_test.py"
desk_shot keys_test
