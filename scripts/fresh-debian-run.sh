#!/usr/bin/env bash
# Runs ./run-tests.sh as a new user's machine would: in a minimal Debian 12 root
# that never had any of the project's packages, from a clean clone.
#
#   scripts/fresh-debian-run.sh [--source REPO] [--ref REF] [--root DIR]
#                               [--log DIR] [--keep] [-- STAGE...]
#
# REPO is what is cloned (this repository by default; any path or URL git
# clones), REF the branch, tag or commit checked out (the clone's default
# otherwise). The root is made with `debootstrap --variant=minbase bookworm`,
# /proc, /sys, /dev and /dev/shm are mounted into it, and ./run-tests.sh (with
# the stages given after --, all of them by default) runs inside it through
# chroot with an empty environment but for PATH, HOME, LANG and KORMILUS_JOBS.
# Everything it mounted is unmounted on every way out, the deepest first, and
# the root is removed unless --keep is given (then its path is printed).
#
# The log folder (default /var/tmp/kormilus-fresh-DATE) keeps the run's output,
# the packages the run installed, the CTest logs and the test artifacts.
# Needs root, debootstrap (installed if missing) and Debian's package archive.
# It is not part of ./run-tests.sh.
set -euo pipefail
source "$(dirname "$0")/common.sh"

SOURCE="$KORMILUS_ROOT"
REF=""
ROOT=""
LOG_DIR=""
KEEP=""
STAGES=()
MIRROR="http://deb.debian.org/debian"

usage() { sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"; }

while [ $# -gt 0 ]; do
    case "$1" in
        --source) SOURCE="$2"; shift 2 ;;
        --ref) REF="$2"; shift 2 ;;
        --root) ROOT="$2"; shift 2 ;;
        --log) LOG_DIR="$2"; shift 2 ;;
        --keep) KEEP=1; shift ;;
        -h | --help) usage; exit 0 ;;
        --) shift; STAGES=("$@"); break ;;
        *) echo "fresh-debian-run: unknown argument '$1'" >&2; usage >&2; exit 2 ;;
    esac
done

say() { echo "fresh-debian-run: $*"; }
fail() { echo "fresh-debian-run: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap, mount and chroot)"

STAMP="$(date -u +%Y%m%dT%H%M%SZ)"
LOG_DIR="${LOG_DIR:-/var/tmp/kormilus-fresh-$STAMP}"
mkdir -p "$LOG_DIR"
LOG_DIR="$(cd "$LOG_DIR" && pwd)"
if [ -z "$ROOT" ]; then
    ROOT="$(mktemp -d /var/tmp/kormilus-root.XXXXXX)"
else
    [ ! -e "$ROOT" ] || [ -z "$(ls -A "$ROOT")" ] || fail "$ROOT exists and is not empty"
    mkdir -p "$ROOT"
    ROOT="$(cd "$ROOT" && pwd)"
fi
[ "$ROOT" != "/" ] || fail "the root cannot be /"

MOUNTED=()
CHROOT_STATUS=""

# Processes still running with their root in ROOT (a scheduler or a display a
# failed test left behind), by their PIDs: they would keep the mounts busy.
stop_processes_in_root() {
    local proc pid pids=()
    for proc in /proc/[0-9]*; do
        pid="${proc#/proc/}"
        [ "$(readlink "$proc/root" 2>/dev/null)" = "$ROOT" ] && pids+=("$pid")
    done
    [ ${#pids[@]} -gt 0 ] || return 0
    say "stopping what still runs in the root: ${pids[*]}"
    kill "${pids[@]}" 2>/dev/null || true
    sleep 2
    kill -KILL "${pids[@]}" 2>/dev/null || true
}

# The mount points under ROOT, the deepest first.
mounts_under_root() {
    awk -v root="$ROOT/" 'index($5, root) == 1 {print length($5), $5}' /proc/self/mountinfo |
        sort -rn | cut -d' ' -f2-
}

cleanup() {
    local status=$?
    trap - EXIT INT TERM
    stop_processes_in_root
    local i
    # Deepest first; lazily, so that a busy mount is detached all the same.
    for ((i = ${#MOUNTED[@]} - 1; i >= 0; i--)); do
        umount -l "${MOUNTED[$i]}" || say "could not unmount ${MOUNTED[$i]}"
    done
    MOUNTED=()
    # What debootstrap or the run mounted there and left (an interrupted
    # debootstrap leaves its /proc).
    local mount
    while read -r mount; do
        [ -z "$mount" ] || umount -l "$mount" || say "could not unmount $mount"
    done < <(mounts_under_root)
    if [ -n "$(mounts_under_root)" ]; then
        say "something is still mounted under $ROOT; it is left as it is:"
        mounts_under_root >&2
    elif [ -n "$KEEP" ]; then
        say "the root is kept: $ROOT"
    else
        rm -rf --one-file-system "$ROOT"
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mount_into_root() {
    # mount_into_root <target under ROOT> <mount arguments...>
    local target="$ROOT/$1"
    shift
    mount "$@" "$target"
    MOUNTED+=("$target")
}

elapsed() { local s=$(($(date +%s) - $1)); printf '%dm%02ds' $((s / 60)) $((s % 60)); }

if ! command -v debootstrap >/dev/null; then
    say "installing debootstrap on this machine"
    apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends debootstrap
fi

start_all=$(date +%s)
say "making a minimal Debian 12 root in $ROOT (log: $LOG_DIR)"
start=$(date +%s)
debootstrap --variant=minbase bookworm "$ROOT" "$MIRROR" >"$LOG_DIR/debootstrap.log" 2>&1 ||
    { tail -30 "$LOG_DIR/debootstrap.log" >&2; fail "debootstrap failed"; }
TIME_DEBOOTSTRAP="$(elapsed "$start")"
say "root made in $TIME_DEBOOTSTRAP"

# The archive as an installed Debian 12 has it: the release, its updates and
# its security updates.
cat >"$ROOT/etc/apt/sources.list" <<SOURCES
deb $MIRROR bookworm main
deb $MIRROR bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
SOURCES
cp /etc/resolv.conf "$ROOT/etc/resolv.conf"
chmod 1777 "$ROOT/tmp"

mount_into_root proc -t proc proc
mount_into_root sys --rbind /sys
mount --make-rslave "$ROOT/sys"
mount_into_root dev --rbind /dev
# A slave of the machine's /dev: what is mounted or unmounted in the root
# never reaches the machine's own /dev.
mount --make-rslave "$ROOT/dev"
mount_into_root dev/shm -t tmpfs -o mode=1777 tmpfs

say "cloning $SOURCE${REF:+ at $REF}"
git clone --quiet --no-local "$SOURCE" "$ROOT/project"
[ -z "$REF" ] || git -C "$ROOT/project" checkout --quiet "$REF"
COMMIT="$(git -C "$ROOT/project" rev-parse HEAD)"
say "commit $COMMIT: $(git -C "$ROOT/project" log -1 --format=%s)"

in_root() {
    chroot "$ROOT" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        KORMILUS_JOBS="$KORMILUS_JOBS" "$@"
}
packages() { in_root dpkg-query -W -f='${Package}\t${Version}\t${Installed-Size}\n' | sort; }

packages >"$LOG_DIR/packages-before.txt"
say "running ./run-tests.sh ${STAGES[*]} in the root (KORMILUS_JOBS=$KORMILUS_JOBS; output: $LOG_DIR/run-tests.log)"
start=$(date +%s)
CHROOT_STATUS=0
# In the background, so that a signal to this script is handled at once (the
# cleanup then stops what runs in the root).
in_root bash -c 'cd /project && exec ./run-tests.sh "$@"' run-tests "${STAGES[@]}" \
    >"$LOG_DIR/run-tests.log" 2>&1 &
wait "$!" || CHROOT_STATUS=$?
TIME_RUN="$(elapsed "$start")"
packages >"$LOG_DIR/packages-after.txt"

# What the run installed: the packages that were not there before it.
join -t $'\t' -v 2 <(cut -f1 "$LOG_DIR/packages-before.txt") "$LOG_DIR/packages-after.txt" \
    >"$LOG_DIR/packages-installed.txt" || true
INSTALLED_COUNT="$(grep -c '' "$LOG_DIR/packages-installed.txt" || true)"
INSTALLED_KIB="$(awk -F'\t' '{s += $3} END {print s + 0}' "$LOG_DIR/packages-installed.txt")"

# The CTest logs and the test artifacts, for a look after the root is gone.
for build in build build/sanitize build/fuzz; do
    [ -d "$ROOT/project/$build" ] || continue
    mkdir -p "$LOG_DIR/$build"
    cp "$ROOT/project/$build"/Testing/Temporary/LastTest*.log "$LOG_DIR/$build/" 2>/dev/null || true
    cp "$ROOT/project/$build"/fuzz_*.log "$LOG_DIR/$build/" 2>/dev/null || true
    for artifacts in test-artifacts desktop-artifacts; do
        [ -d "$ROOT/project/$build/$artifacts" ] && cp -r "$ROOT/project/$build/$artifacts" "$LOG_DIR/$build/"
    done
done

{
    echo "commit:            $COMMIT"
    echo "debootstrap:       $TIME_DEBOOTSTRAP"
    echo "run-tests.sh:      $TIME_RUN, exit status $CHROOT_STATUS (KORMILUS_JOBS=$KORMILUS_JOBS, $(nproc) cores seen)"
    echo "packages:          $(grep -c '' "$LOG_DIR/packages-before.txt") in the minimal root, $INSTALLED_COUNT installed by the run ($((INSTALLED_KIB / 1024)) MiB unpacked)"
    echo "last lines:"
    tail -3 "$LOG_DIR/run-tests.log" | sed 's/^/    /'
    echo "in all:            $(elapsed "$start_all")"
} | tee "$LOG_DIR/summary.txt"
exit "$CHROOT_STATUS"
