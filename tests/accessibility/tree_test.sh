#!/usr/bin/env bash
# A real AT-SPI client reads the client's windows: run under dbus-run-session.
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=tests/accessibility/session.sh
source "$HERE/session.sh"
desk_start_x 1280x1024x24
desk_start_openbox
desk_start_server
start_accessible_client
/usr/bin/python3 "$HERE/tree_test.py"
desk_shot tree_test
