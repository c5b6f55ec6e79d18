# Shared by the install tests: a scratch folder under the build tree for a
# test's files. Steps and failing (desk_step, desk_fail), bounded waits
# (desk_poll), the processes a test starts (desk_spawn, desk_stop_all), the
# display and the sample server on a free port come from the tests' shell
# library.
# shellcheck shell=bash

# shellcheck source=tests/support/shell/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/shell/lib.sh"

# scratch_dir <name>: a fresh folder under the build tree for this test's files.
scratch_dir() {
    local dir="$KORMILUS_BUILD_DIR/test-scratch/$1"
    rm -rf "$dir"
    mkdir -p "$dir"
    echo "$dir"
}
