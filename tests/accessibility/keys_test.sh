#!/usr/bin/env bash
# The calorie window's access keys with a us,ru keyboard and the Latin group
# active, then with the Russian one. Run under dbus-run-session.
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$ARTIFACTS"
source "$HERE/session.sh"
start_display
setxkbmap -layout us,ru
start_server
start_client
/usr/bin/python3 "$HERE/keys_test.py"
import -window root "$ARTIFACTS/keys_test.png"
