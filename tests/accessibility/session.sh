# A private desktop session for the accessibility tests, sourced by their
# scripts: a display of its own with openbox, the sample server on a free port
# and the client against it, from the tests' shell library. Needs
# KORMILUS_BIN_DIR and DESK_ARTIFACTS; the scripts run under dbus-run-session.
# shellcheck shell=bash

# shellcheck source=tests/support/shell/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/shell/lib.sh"
desk_begin "$(basename "$0" .sh)"

# The client with assistive technology on; without a tray host its main window
# stays on the task bar, minimized.
start_accessible_client() {
    # The session bus starts the accessibility bus with the bus's own
    # environment, which has neither this test's display nor its runtime
    # folder: the accessibility bus would then open the socket that the one of
    # a test running beside it opens too, and the client and the reader would
    # meet on different buses.
    dbus-update-activation-environment DISPLAY XDG_RUNTIME_DIR
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb desk_start_client
}
