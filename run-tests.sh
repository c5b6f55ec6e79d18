#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the whole suite, then
# all of it again under AddressSanitizer and UndefinedBehaviorSanitizer, and
# each fuzz target for a short bounded time. Ends non-zero on any failure.
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"
cd "$KORMILUS_ROOT"

FUZZ_SECONDS="${FUZZ_SECONDS:-30}"
status=0

install_missing_packages

# A real print queue for the printing tests: cups-pdf as the default printer.
CUPSD_PID=""
stop_cups() { if [ -n "$CUPSD_PID" ]; then kill "$CUPSD_PID" 2>/dev/null || true; wait "$CUPSD_PID" 2>/dev/null || true; fi; }
trap stop_cups EXIT
if [ "$(id -u)" -eq 0 ] && [ -x /usr/sbin/cupsd ]; then
    if ! lpstat -r 2>/dev/null | grep -q "is running"; then
        /usr/sbin/cupsd -f >/dev/null 2>&1 &
        CUPSD_PID=$!
        for _ in $(seq 1 100); do lpstat -r 2>/dev/null | grep -q "is running" && break; sleep 0.1; done
    fi
    if ! lpstat -p PDF >/dev/null 2>&1; then
        lpadmin -p PDF -v cups-pdf:/ -E -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null || true
    fi
    lpadmin -d PDF 2>/dev/null || true
    export KORMILUS_CUPS_QUEUE=PDF
else
    echo "Not root: the test that prints through a real CUPS queue will say it was skipped."
fi

echo "=== Build and test (build/) ==="
build_preset default
mkdir -p test-artifacts
ctest --preset default -j "$KORMILUS_JOBS" || status=1

echo "=== The whole suite again under AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/) ==="
# The sanitizer options are the test preset's environment.
build_preset sanitize
ctest --preset sanitize -j "$KORMILUS_JOBS" || status=1

echo "=== Fuzz targets, ${FUZZ_SECONDS} s each (build-fuzz/) ==="
build_preset fuzz
shopt -s nullglob
for target in build-fuzz/bin/fuzz_*; do
    name="$(basename "$target")"
    corpus="build-fuzz/corpus/$name"
    mkdir -p "$corpus"
    seeds=()
    [ -d "fuzz/seeds/${name#fuzz_}" ] && seeds=("fuzz/seeds/${name#fuzz_}")
    if "$target" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=0 "$corpus" "${seeds[@]}" >"build-fuzz/$name.log" 2>&1; then
        echo "$name: ok ($(grep -c '' "build-fuzz/$name.log") log lines)"
    else
        echo "$name: FAILED"; tail -40 "build-fuzz/$name.log"; status=1
    fi
done

if [ "$status" -eq 0 ]; then echo "ALL TESTS PASSED"; else echo "SOME TESTS FAILED"; fi
exit "$status"
