# Shared by the install tests: failing with a message, and a scratch folder
# under the build tree that goes away with the test. Bounded waits (desk_poll),
# the processes a test starts (desk_spawn, desk_stop_all), the display and the
# sample server on a free port come from the desktop suite's library.
# shellcheck shell=bash

source "$(dirname "${BASH_SOURCE[0]}")/../desktop/lib.sh"

fail() { echo "FAIL: $*" >&2; exit 1; }
note() { echo "--- $*"; }

# scratch_dir <name>: a fresh folder under the build tree for this test's files.
scratch_dir() {
    local dir="$KORMILUS_BUILD_DIR/test-scratch/$1"
    rm -rf "$dir"
    mkdir -p "$dir"
    echo "$dir"
}
