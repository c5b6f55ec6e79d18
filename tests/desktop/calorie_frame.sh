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
QT_QPA_PLATFORM=xcb "${KORMILUS_TEST_BIN:?}/calorie_frame_test" \
    --gtest_output="xml:$DESK_ART/calorie_frame_test.xml" >"$DESK_ART/calorie_frame_test.log" 2>&1 &
test_pid=$!
DESK_PIDS+=("$test_pid")
desk_wait_exit "$test_pid" 120
cat "$DESK_ART/calorie_frame_test.log"
grep -q "SKIPPED" "$DESK_ART/calorie_frame_test.log" && desk_fail "the checks skipped on a real display"
[ "$DESK_STATUS" -eq 0 ] || desk_fail "the layout checks failed (status $DESK_STATUS)"
