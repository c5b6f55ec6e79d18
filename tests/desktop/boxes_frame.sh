#!/usr/bin/env bash
# The program's boxes under openbox on a 1280x1024 display: long texts on the
# screen and scrollable to their end, titles whole in the frame, every box on
# its window or above all (boxes_frame_test). The screenshots are left for a
# person to look at.
set -euo pipefail
# shellcheck source=tests/support/shell/lib.sh
source "$(dirname "$0")/../support/shell/lib.sh"
desk_begin boxes_frame
desk_start_x 1280x1024x24
desk_start_openbox

desk_step "the boxes on the real display"
export DESK_ART  # the test leaves its screenshots there
desk_run_gtest boxes_frame_test 180 boxes_frame_test
grep -q "SKIPPED" "$DESK_ART/boxes_frame_test.log" && desk_fail "the checks skipped on a real display"
[ "$DESK_STATUS" -eq 0 ] || desk_fail "the box checks failed (status $DESK_STATUS)"
