#!/usr/bin/env bash
# Replies that open a box, long (1, 2 and 16 MiB) or behind a long reply, each
# followed at once by a list of bases: on a real display with openbox the whole
# client handles the list while its box is open (the box is a mapped window).
set -euo pipefail
# shellcheck source=tests/support/shell/lib.sh
source "$(dirname "$0")/../support/shell/lib.sh"
desk_begin box_replies
desk_start_x
desk_start_openbox

desk_step "the replies behind the box replies, on the real display"
KORMILUS_SHOT_DIR="$DESK_ART" desk_run_gtest box_replies 240 app_long_reply_test \
    --gtest_filter='*WhileTheBoxIsOpen'
[ "$DESK_STATUS" -eq 0 ] || desk_fail "a reply behind a box reply waited for the box (status $DESK_STATUS)"
shots=$(find "$DESK_ART" -name '*MiB.png' | wc -l)
[ "$shots" -eq 15 ] || desk_fail "$shots of 15 screens show the box with the request come"
