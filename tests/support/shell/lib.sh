# The shell library of the tests that start a display or the sample server,
# and of run-demo.sh: a private X display with a real window manager and tray
# host, a private session bus, the sample server, the real client, keys and
# clicks, and bounded waits. Source this file from a bash script: it loads
# every part. Call desk_begin first in a test; desk_poll, desk_spawn, desk_stop
# and desk_stop_all work without it.
# shellcheck shell=bash
#
# Every wait is bounded and polls a condition; a failing step ends the script
# with "FAILED at step '...': reason", a screenshot and the logs' tails
# (desk_fail, the one way the library and its scripts fail).
#
# The parts, each with its functions listed at its top:
#   steps.sh        a test's run: desk_begin, desk_need, desk_step, desk_fail, the cleanup
#   processes.sh    processes started here and bounded waits: desk_spawn, desk_stop, desk_poll, ...
#   display.sh      the X display, the window manager, screenshots, the whole private desktop
#   windows.sh      looking at the windows on the screen: mapped, geometry, frames
#   tray.sh         the classic tray: trayer, the client's icon in it, its menu
#   input.sh        keys (Russian letters too), clicks, focus, closing a window
#   session_bus.sh  private session buses
#   programs.sh     the sample server and the real client

_desk_shell="$(dirname "${BASH_SOURCE[0]}")"
# The scripts' polling helper, poll_until.
# shellcheck source=scripts/common.sh
source "$_desk_shell/../../../scripts/common.sh"
# shellcheck source=tests/support/shell/steps.sh
source "$_desk_shell/steps.sh"
# shellcheck source=tests/support/shell/processes.sh
source "$_desk_shell/processes.sh"
# shellcheck source=tests/support/shell/display.sh
source "$_desk_shell/display.sh"
# shellcheck source=tests/support/shell/windows.sh
source "$_desk_shell/windows.sh"
# shellcheck source=tests/support/shell/tray.sh
source "$_desk_shell/tray.sh"
# shellcheck source=tests/support/shell/input.sh
source "$_desk_shell/input.sh"
# shellcheck source=tests/support/shell/session_bus.sh
source "$_desk_shell/session_bus.sh"
# shellcheck source=tests/support/shell/programs.sh
source "$_desk_shell/programs.sh"
unset _desk_shell
