# A CUPS scheduler of the test run's own, so that the printing tests go
# through a real queue (cups-pdf) while the machine's own printing stays as it
# was: its own configuration, spool, cache and logs in one folder, a Unix
# socket only, stopped by its PID. Sourced by run-tests.sh.
# shellcheck shell=bash

PRIVATE_CUPS_PID=""
PRIVATE_CUPS_DIR=""
# cups-pdf writes into ~/PDF of the user who prints, making the folder if need
# be; a folder this run made is removed again when it is left empty.
PRIVATE_CUPS_OUTPUT=""

# True when every folder above $1 can be searched by others: the filters run
# as another user and must reach the scheduler's files.
searchable_path() {
    local dir
    dir="$(dirname "$1")"
    while [ "$dir" != "/" ]; do
        [ "$(( 0$(stat -c %a "$dir") & 01 ))" -ne 0 ] || return 1
        dir="$(dirname "$dir")"
    done
}

private_cups_running() { CUPS_SERVER="$1/cups.sock" lpstat -r 2>/dev/null | grep -q "is running"; }

# start_private_cups <folder>: starts cupsd on <folder>/cups.sock with the
# cups-pdf queue PDF as its default printer and exports CUPS_SERVER and
# KORMILUS_CUPS_QUEUE for what runs after. False, with a message, when that
# cannot be done here (not root, or CUPS or cups-pdf missing).
start_private_cups() {
    local dir="$1"
    if [ "$(id -u)" -ne 0 ] || [ ! -x /usr/sbin/cupsd ] || [ ! -x /usr/lib/cups/backend/cups-pdf ]; then
        echo "Private CUPS: needs root, cups and printer-driver-cups-pdf; the printing test will say it was skipped."
        return 1
    fi
    if ! searchable_path "$dir"; then
        dir="$(mktemp -d /tmp/kormilus-cups.XXXXXX)"
        echo "Private CUPS: a folder above the build tree is closed to others; using $dir"
    fi
    rm -rf "$dir"
    mkdir -p "$dir"/{ppd,spool/tmp,cache,state,log}
    chmod 755 "$dir"
    cat >"$dir/cupsd.conf" <<CONF
Listen $dir/cups.sock
Browsing No
WebInterface No
DefaultAuthType None
LogLevel warn
<Location />
  Order allow,deny
  Allow localhost
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
    cat >"$dir/cups-files.conf" <<CONF
ServerRoot $dir
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
SystemGroup root
FileDevice No
CONF
    /usr/sbin/cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
    PRIVATE_CUPS_PID=$!
    PRIVATE_CUPS_DIR="$dir"
    if ! poll_until --alive "$PRIVATE_CUPS_PID" 100 private_cups_running "$dir" &&
        ! kill -0 "$PRIVATE_CUPS_PID" 2>/dev/null; then
        cat "$dir/log/cupsd.out" "$dir/log/error_log" 2>/dev/null
        PRIVATE_CUPS_PID=""
        echo "Private CUPS: cupsd ended at once"
        return 1
    fi
    if ! CUPS_SERVER="$dir/cups.sock" lpadmin -p PDF -v cups-pdf:/ -E -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd ||
        ! CUPS_SERVER="$dir/cups.sock" lpadmin -d PDF; then
        echo "Private CUPS: the cups-pdf queue could not be set up"
        stop_private_cups
        return 1
    fi
    local home
    home="$(getent passwd "$(id -u)" | cut -d: -f6)"
    [ -z "$home" ] || [ -e "$home/PDF" ] || PRIVATE_CUPS_OUTPUT="$home/PDF"
    export CUPS_SERVER="$dir/cups.sock"
    export KORMILUS_CUPS_QUEUE=PDF
    echo "Private CUPS: scheduler $PRIVATE_CUPS_PID on $CUPS_SERVER, default printer $(lpstat -d)"
}

stop_private_cups() {
    if [ -n "$PRIVATE_CUPS_PID" ]; then
        kill "$PRIVATE_CUPS_PID" 2>/dev/null || true
        wait "$PRIVATE_CUPS_PID" 2>/dev/null || true
        PRIVATE_CUPS_PID=""
    fi
    case "$PRIVATE_CUPS_DIR" in
        /tmp/kormilus-cups.*) rm -rf "$PRIVATE_CUPS_DIR" ;;
    esac
    if [ -n "$PRIVATE_CUPS_OUTPUT" ]; then
        rmdir "$PRIVATE_CUPS_OUTPUT" 2>/dev/null || true
        PRIVATE_CUPS_OUTPUT=""
    fi
    unset CUPS_SERVER KORMILUS_CUPS_QUEUE
}

# What the run could change of the machine's own printing: whether its
# scheduler runs, its queues and where they print, its default destination, and
# its configuration files. Compared before and after the tests, both times once
# the packages are installed: installing CUPS is no change the tests made.
# Without the CUPS client there is nothing to read, and it says only that.
SYSTEM_CUPS_FILES=(cupsd.conf cups-files.conf printers.conf classes.conf lpoptions client.conf)
system_printing_state() {
    if ! command -v lpstat >/dev/null; then
        echo "no CUPS client on this machine"
        return 0
    fi
    local file
    env -u CUPS_SERVER lpstat -r 2>&1 || true
    env -u CUPS_SERVER lpstat -v 2>&1 || true
    env -u CUPS_SERVER lpstat -d 2>&1 || true
    for file in "${SYSTEM_CUPS_FILES[@]/#//etc/cups/}"; do
        if [ -e "$file" ]; then md5sum "$file" 2>&1 || true; else echo "no $file"; fi
    done
    for file in /etc/cups/ppd/*.ppd; do
        [ ! -e "$file" ] || md5sum "$file" 2>&1 || true
    done
}
