#!/usr/bin/env bash
# Installs what is missing, checks the format of the C++ and the shell scripts
# (a failure there ends the run at once), builds, and runs every test: the whole
# suite, then all of it again under AddressSanitizer and UndefinedBehaviorSanitizer,
# and each fuzz target for a short bounded time. Ends non-zero on any failure.
# Stages can also run on their own: ./run-tests.sh --help lists them.
# shellcheck disable=SC2317  # the stages are called by name
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"
cd "$KORMILUS_ROOT"

FUZZ_SECONDS="${FUZZ_SECONDS:-30}"
ALL_STAGES=(lint suite asan fuzz)

usage() {
    cat <<USAGE
Usage: ./run-tests.sh [stage...]

Without a stage it runs all of them: ${ALL_STAGES[*]}.
  lint    clang-format --dry-run -Werror over the C++ sources and
          shellcheck -S warning over the shell scripts; no build. A failure
          here ends the run before the stages after it
  suite   build build/ and run its whole suite
  unit    build build/ and run only the tests labelled unit (no widgets,
          sockets or printers)
  asan    build build/sanitize/ and run the whole suite under AddressSanitizer and
          UndefinedBehaviorSanitizer
  fuzz    build build/fuzz/ and run each fuzz target for FUZZ_SECONDS (${FUZZ_SECONDS})
USAGE
}

stages=()
for arg in "$@"; do
    case "$arg" in
        -h | --help) usage; exit 0 ;;
        lint | suite | unit | asan | fuzz) stages+=("$arg") ;;
        *) echo "run-tests: no stage '$arg'" >&2; usage >&2; exit 2 ;;
    esac
done
[ ${#stages[@]} -gt 0 ] || stages=("${ALL_STAGES[@]}")

status=0

# A real print queue for the printing tests, on a scheduler of this run's own;
# the machine's printers and its default printer stay as they were.
source "$KORMILUS_ROOT/scripts/private_cups.sh"
trap stop_private_cups EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
CUPS_STARTED=""
start_cups() {
    [ -z "$CUPS_STARTED" ] || return 0
    CUPS_STARTED=1
    mkdir -p build
    start_private_cups "$KORMILUS_ROOT/build/cups" || true
}

# The project's own files: the build folders (and what a build generated
# there) and git's are passed over.
project_files() {
    find . \( -path './build*' -o -path './.git' \) -prune -o -type f \( "$@" \) -print | sort
}

LINT_FAILED=""
stage_lint() {
    echo "=== Lint: clang-format and shellcheck ==="
    local cpp shell
    cpp="$(project_files -name '*.cpp' -o -name '*.h' | wc -l)"
    if project_files -name '*.cpp' -o -name '*.h' | xargs clang-format-14 --dry-run -Werror; then
        echo "clang-format: $cpp C++ files formatted as .clang-format says"
    else
        echo "clang-format: FAILED (clang-format-14 -i FILE formats one)"; LINT_FAILED=1
    fi
    # From the root: the scripts name the files they source relative to it.
    shell="$(project_files -name '*.sh' | wc -l)"
    if project_files -name '*.sh' | xargs -P "$KORMILUS_JOBS" -n 4 shellcheck -x -S warning; then
        echo "shellcheck: $shell shell scripts without warnings"
    else
        echo "shellcheck: FAILED"; LINT_FAILED=1
    fi
    [ -z "$LINT_FAILED" ] || status=1
}

stage_suite() {
    start_cups
    echo "=== Build and test (build/) ==="
    build_preset default
    ctest --preset default -j "$KORMILUS_JOBS" || status=1
}

stage_unit() {
    echo "=== Build and run the unit tests (build/) ==="
    build_preset default
    ctest --preset default -j "$KORMILUS_JOBS" -L '^unit$' || status=1
}

stage_asan() {
    start_cups
    echo "=== The whole suite again under AddressSanitizer + UndefinedBehaviorSanitizer (build/sanitize/) ==="
    # The sanitizer options are the test preset's environment.
    build_preset sanitize
    ctest --preset sanitize -j "$KORMILUS_JOBS" || status=1
}

stage_fuzz() {
    echo "=== Fuzz targets, ${FUZZ_SECONDS} s each (build/fuzz/) ==="
    build_preset fuzz
    local target name corpus seeds
    shopt -s nullglob
    for target in build/fuzz/bin/fuzz_*; do
        name="$(basename "$target")"
        corpus="build/fuzz/corpus/$name"
        mkdir -p "$corpus"
        seeds=()
        [ -d "fuzz/seeds/${name#fuzz_}" ] && seeds=("fuzz/seeds/${name#fuzz_}")
        if "$target" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 \
            -print_final_stats=0 "$corpus" "${seeds[@]}" >"build/fuzz/$name.log" 2>&1; then
            echo "$name: ok ($(grep -c '' "build/fuzz/$name.log") log lines)"
        else
            echo "$name: FAILED"; tail -40 "build/fuzz/$name.log"; status=1
        fi
    done
}

install_missing_packages
# Read once the tools to read it are installed.
SYSTEM_PRINTING_BEFORE="$(system_printing_state)"
for stage in "${stages[@]}"; do
    "stage_$stage"
    if [ -n "$LINT_FAILED" ]; then
        echo "The lint stage failed: the stages after it did not run."
        break
    fi
done

stop_private_cups
if [ "$(system_printing_state)" != "$SYSTEM_PRINTING_BEFORE" ]; then
    echo "The machine's own printing changed during the run:"
    diff <(echo "$SYSTEM_PRINTING_BEFORE") <(system_printing_state) || true
    status=1
fi

if [ "$status" -eq 0 ]; then echo "ALL TESTS PASSED"; else echo "SOME TESTS FAILED"; fi
exit "$status"
