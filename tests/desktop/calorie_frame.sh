#!/usr/bin/env bash
# The calorie window's layout under openbox: opened at its designed outer
# size, laid out for the real frame, and again after maximizing and restoring.
set -euo pipefail
# shellcheck source=tests/support/shell/lib.sh
source "$(dirname "$0")/../support/shell/lib.sh"
desk_begin calorie_frame
desk_start_x
desk_start_openbox

desk_step "the layout checks on the real display"
desk_run_gtest calorie_frame_test 120 calorie_frame_test
grep -q "SKIPPED" "$DESK_ART/calorie_frame_test.log" && desk_fail "the checks skipped on a real display"
[ "$DESK_STATUS" -eq 0 ] || desk_fail "the layout checks failed (status $DESK_STATUS)"
