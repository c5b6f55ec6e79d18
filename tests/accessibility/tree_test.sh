#!/usr/bin/env bash
# A real AT-SPI client reads the client's windows: run under dbus-run-session.
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$ARTIFACTS"
source "$HERE/session.sh"
start_display
start_server
start_client
/usr/bin/python3 "$HERE/tree_test.py"
import -window root "$ARTIFACTS/tree_test.png"
