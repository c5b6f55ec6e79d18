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
configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
mkdir -p test-artifacts
(cd build && ctest --output-on-failure -j "$KORMILUS_JOBS") || status=1

echo "=== The whole suite again under AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/) ==="
configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DKORMILUS_SANITIZE=ON -DKORMILUS_BENCH=OFF
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$KORMILUS_ROOT/tests/support/lsan.supp"
(cd build-asan && ctest --output-on-failure -j "$KORMILUS_JOBS") || status=1

echo "=== Fuzz targets, ${FUZZ_SECONDS} s each (build-fuzz/) ==="
configure_and_build build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORMILUS_FUZZ=ON \
    -DCMAKE_CXX_COMPILER=clang++-14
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
