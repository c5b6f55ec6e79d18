#!/usr/bin/env bash
# Builds the .deb from this build tree, unpacks it into a scratch root and
# runs what it holds; also `cmake --install` into a scratch prefix. The
# machine's own packages and settings are not touched: apt only simulates, and
# every program runs with its settings folders in the scratch folder.
set -euo pipefail
# shellcheck source=tests/install/lib.sh
source "$(dirname "$0")/lib.sh"
trap desk_stop_all EXIT

: "${KORMILUS_BUILD_DIR:?}" "${KORMILUS_APP_ID:?}" "${KORMILUS_VERSION:?}"
APP_ID="$KORMILUS_APP_ID"
SCRATCH="$(scratch_dir package)"

# Everything the package and an install hold, relative to the root (package)
# or the prefix (install: the autostart entry under PREFIX/etc); each folder
# given with its trailing slash.
expected_files() {
    local etc="$1" usr="$2"
    cat <<LIST
${etc}xdg/autostart/$APP_ID.desktop
${usr}bin/kormilus-client
${usr}bin/kormilus-demo-server
${usr}lib/kormilus-client/modules/kormilus-print.so
${usr}share/applications/$APP_ID.desktop
${usr}share/icons/hicolor/128x128/apps/$APP_ID.png
${usr}share/icons/hicolor/16x16/apps/$APP_ID.png
${usr}share/icons/hicolor/22x22/apps/$APP_ID.png
${usr}share/icons/hicolor/24x24/apps/$APP_ID.png
${usr}share/icons/hicolor/256x256/apps/$APP_ID.png
${usr}share/icons/hicolor/32x32/apps/$APP_ID.png
${usr}share/icons/hicolor/48x48/apps/$APP_ID.png
${usr}share/icons/hicolor/64x64/apps/$APP_ID.png
${usr}share/icons/hicolor/scalable/apps/$APP_ID.svg
${usr}share/doc/kormilus-client/changelog.gz
${usr}share/doc/kormilus-client/copyright
${usr}share/kormilus-demo-server/kormilus-demo-data.txt
${usr}share/man/man1/kormilus-client.1.gz
${usr}share/man/man1/kormilus-demo-server.1.gz
${usr}share/man/ru/man1/kormilus-client.1.gz
${usr}share/man/ru/man1/kormilus-demo-server.1.gz
${usr}share/metainfo/$APP_ID.metainfo.xml
LIST
}
files_under() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }
same_files() {
    diff <(expected_files "$2" "$3" | LC_ALL=C sort) <(files_under "$1") ||
        desk_fail "the files under $1 are not the expected ones (diff above: < expected, > found)"
}

desk_step "cmake --install into a scratch prefix"
cmake --install "$KORMILUS_BUILD_DIR" --prefix "$SCRATCH/prefix" >"$SCRATCH/install.log"
same_files "$SCRATCH/prefix" etc/ ""

# Under /usr/local (staged with DESTDIR) the autostart entry goes where the
# desktops read it, not to /usr/local/etc.
desk_step "cmake --install --prefix /usr/local"
DESTDIR="$SCRATCH/local" cmake --install "$KORMILUS_BUILD_DIR" --prefix /usr/local >"$SCRATCH/install-local.log"
same_files "$SCRATCH/local" etc/ usr/local/

# The README's order: configure, build the two programs only (as ./run-demo.sh
# does), install, package. Here a tree only configured is given this build's
# two programs: everything else the install and the package hold must exist
# without being built.
desk_step "install and package after building only the two programs"
ONLY="$SCRATCH/only-programs"
cmake -S "$KORMILUS_SOURCE_DIR" -B "$ONLY" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$SCRATCH/only-configure.log" 2>&1 ||
    { cat "$SCRATCH/only-configure.log" >&2; desk_fail "configuring a second tree"; }
mkdir -p "$ONLY/bin" "$ONLY/lib/kormilus-client/modules"
cp "$KORMILUS_BUILD_DIR/bin/kormilus-client" "$KORMILUS_BUILD_DIR/bin/kormilus-demo-server" "$ONLY/bin/"
# The print module is built with the client.
cp "$KORMILUS_BUILD_DIR/lib/kormilus-client/modules/kormilus-print.so" "$ONLY/lib/kormilus-client/modules/"
DESTDIR="$SCRATCH/only-install" cmake --install "$ONLY" --prefix /usr/local >"$SCRATCH/only-install.log" 2>&1 ||
    { cat "$SCRATCH/only-install.log" >&2; desk_fail "cmake --install after building only the programs"; }
same_files "$SCRATCH/only-install" etc/ usr/local/
(cd "$ONLY" && cpack -G DEB -B "$SCRATCH/only-cpack") >"$SCRATCH/only-cpack.log" 2>&1 ||
    { cat "$SCRATCH/only-cpack.log" >&2; desk_fail "cpack after building only the programs"; }
dpkg-deb -x "$SCRATCH"/only-cpack/kormilus-client_*.deb "$SCRATCH/only-root"
same_files "$SCRATCH/only-root" etc/ usr/
rm -rf "$ONLY"

# The autostart entry stays after the program is removed (a conffile): a
# desktop's autostart (dex, as at an Xfce or LXQt login) must start the program
# while it is installed and skip the entry once it is gone.
desk_step "the autostart entry of a removed program"
AUTOSTART="$SCRATCH/local/etc/xdg/autostart"
grep -qx "TryExec=kormilus-client" "$AUTOSTART/$APP_ID.desktop" || desk_fail "the autostart entry has no TryExec"
if command -v dex >/dev/null; then
    dex_bin="$(command -v dex)"
    mkdir -p "$SCRATCH/no-programs"
    PATH="$SCRATCH/local/usr/local/bin" "$dex_bin" -a -d -e XFCE -s "$AUTOSTART" >"$SCRATCH/dex-installed.log" 2>&1
    grep -q 'Executing command: kormilus-client' "$SCRATCH/dex-installed.log" ||
        { cat "$SCRATCH/dex-installed.log" >&2; desk_fail "dex would not start the installed client"; }
    PATH="$SCRATCH/no-programs" "$dex_bin" -a -d -e XFCE -s "$AUTOSTART" >"$SCRATCH/dex-removed.log" 2>&1
    ! grep -q 'Executing command' "$SCRATCH/dex-removed.log" ||
        { cat "$SCRATCH/dex-removed.log" >&2; desk_fail "dex would start a removed client"; }
    echo "dex starts it while installed, skips it once removed"
else
    echo "dex is not installed: the autostart run skipped"
fi

desk_step "cpack"
(cd "$KORMILUS_BUILD_DIR" && cpack -G DEB -B "$SCRATCH/cpack") >"$SCRATCH/cpack.log" 2>&1 ||
    { cat "$SCRATCH/cpack.log" >&2; desk_fail "cpack failed"; }
DEB="$(ls "$SCRATCH"/cpack/kormilus-client_"$KORMILUS_VERSION"_*.deb)"
echo "$DEB"

desk_step "contents"
dpkg-deb -x "$DEB" "$SCRATCH/root"
same_files "$SCRATCH/root" etc/ usr/
[ "$(stat -c %a "$SCRATCH/root/usr/bin/kormilus-client")" = 755 ] || desk_fail "the client is not mode 755"
dpkg-deb -e "$DEB" "$SCRATCH/control"
grep -qx "/etc/xdg/autostart/$APP_ID.desktop" "$SCRATCH/control/conffiles" ||
    desk_fail "the autostart entry is not a conffile"
depends="$(dpkg-deb -f "$DEB" Depends)"
echo "Depends: $depends"
for package in libqt6svg6 qt6-translations-l10n fonts-liberation fonts-dejavu-core \
    libqt6widgets6 libqt6network6 libqt6printsupport6 libc6; do
    grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || desk_fail "Depends lacks $package"
done

desk_step "the unpacked programs start"
[ "$("$SCRATCH/root/usr/bin/kormilus-client" --version)" = "kormilus-client $KORMILUS_VERSION" ] ||
    desk_fail "kormilus-client --version"
"$SCRATCH/root/usr/bin/kormilus-demo-server" --version | grep -qx "kormilus-demo-server $KORMILUS_VERSION" ||
    desk_fail "kormilus-demo-server --version"

# Against the machine's packages without any kormilus-client: one already
# installed (of this version or another) would make apt answer about that
# one ("already the newest version") instead of the package built here.
desk_step "apt-get install --simulate"
awk -v RS= -v ORS='\n\n' '!/^Package: kormilus-client\n/' /var/lib/dpkg/status >"$SCRATCH/dpkg-status"
apt-get -o Dir::State::status="$SCRATCH/dpkg-status" install --simulate "$DEB" >"$SCRATCH/apt.log" 2>&1 ||
    { cat "$SCRATCH/apt.log" >&2; desk_fail "apt-get --simulate"; }
grep -q '^Conf kormilus-client' "$SCRATCH/apt.log" || { cat "$SCRATCH/apt.log" >&2; desk_fail "apt would not configure the package"; }
grep -E '^(Inst|Conf) ' "$SCRATCH/apt.log"

desk_step "lintian"
if command -v lintian >/dev/null; then
    lintian --fail-on error --display-info "$DEB" >"$SCRATCH/lintian.log" 2>&1 ||
        { cat "$SCRATCH/lintian.log" >&2; desk_fail "lintian reports errors"; }
    grep -E '^[EWI]: ' "$SCRATCH/lintian.log" || echo "(no tags)"
else
    echo "lintian is not installed: skipped"
fi

# The unpacked sample server finds its data beside its own folder, and the
# unpacked client connects to it, offscreen, through each step of the address
# precedence that the settings files decide.
desk_step "the unpacked client against the unpacked server"
# start_server <log>: the unpacked server on a free port; leaves the port in
# PORT. Not run in a $(...) subshell, so that the server's PID is the test's
# to stop.
DESK_SERVER="$SCRATCH/root/usr/bin/kormilus-demo-server"
start_server() {
    DESK_SERVER_LOG="$1"
    desk_start_server
    grep -q "Данные: $SCRATCH/root/usr/share/kormilus-demo-server/kormilus-demo-data.txt" "$1" ||
        { cat "$1" >&2; desk_fail "the unpacked server did not read its unpacked data"; }
    PORT="$DESK_PORT"
}
HOME_CONFIG="$SCRATCH/config"
SYSTEM_CONFIG="$SCRATCH/xdg"
mkdir -p "$HOME_CONFIG" "$SYSTEM_CONFIG" "$SCRATCH/runtime"
chmod 700 "$SCRATCH/runtime"
CLIENT_PID=""
# run_client <log> [arguments]: until the server of <server log> has answered
# its first request, then ends it with SIGTERM as a log-off would.
run_client() {
    local server_log="$1"
    shift
    local before
    before="$(grep -c 'GetDishTables' "$server_log" || true)"
    XDG_CONFIG_HOME="$HOME_CONFIG" XDG_CONFIG_DIRS="$SYSTEM_CONFIG" XDG_RUNTIME_DIR="$SCRATCH/runtime" \
        QT_QPA_PLATFORM=offscreen desk_spawn CLIENT_PID "$SCRATCH/root/usr/bin/kormilus-client" "$@" \
        >>"$SCRATCH/client.log" 2>&1
    more_requests() { [ "$(grep -c 'GetDishTables' "$server_log")" -gt "$before" ]; }
    desk_poll 20 more_requests ||
        { cat "$server_log" "$SCRATCH/client.log" >&2; desk_fail "no first request reached $server_log"; }
    kill -TERM "$CLIENT_PID"
    wait "$CLIENT_PID" 2>/dev/null || true
}
stored() { grep -A2 '^\[Data\]' "$HOME_CONFIG/Кормилус.conf" 2>/dev/null | grep -x "Server.Port=$1" >/dev/null; }

start_server "$SCRATCH/server-a.log"
PORT_A="$PORT"
start_server "$SCRATCH/server-b.log"
PORT_B="$PORT"

# 1. The administrator's preset, for a user who never connected.
printf '[Data]\nServer.IP=127.0.0.1\nServer.Port=%s\n' "$PORT_A" >"$SYSTEM_CONFIG/Кормилус.conf"
run_client "$SCRATCH/server-a.log"
stored "$PORT_A" || desk_fail "the connection to the preset was not stored (ended by SIGTERM)"
echo "preset 127.0.0.1:$PORT_A: first request sent, stored for the user"

# 2. The last connection wins over a preset changed since.
printf '[Data]\nServer.IP=127.0.0.1\nServer.Port=%s\n' "$PORT_B" >"$SYSTEM_CONFIG/Кормилус.conf"
run_client "$SCRATCH/server-a.log"
echo "last connection 127.0.0.1:$PORT_A over the preset :$PORT_B"

# 3. --server over both; its success becomes the last connection.
rm "$SYSTEM_CONFIG/Кормилус.conf"
run_client "$SCRATCH/server-b.log" --server "127.0.0.1:$PORT_B"
stored "$PORT_B" || desk_fail "the --server connection was not stored"
echo "--server 127.0.0.1:$PORT_B over the last connection; now stored"
desk_stop_all

# Port 400 is privileged: a normal user is told the way out. As root the
# server runs as nobody, from a copy that nobody can reach.
desk_step "the sample server on port 400 as a normal user"
if [ "$(cat /proc/sys/net/ipv4/ip_unprivileged_port_start 2>/dev/null || echo 1024)" -le 400 ]; then
    echo "this kernel lets every user open port 400: skipped"
else
    own="$(mktemp -d)"
    cp "$SCRATCH/root/usr/bin/kormilus-demo-server" \
        "$SCRATCH/root/usr/share/kormilus-demo-server/kormilus-demo-data.txt" "$own/"
    chmod 755 "$own"
    as_user=()
    [ "$(id -u)" -eq 0 ] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    status=0
    "${as_user[@]}" "$own/kormilus-demo-server" --data "$own/kormilus-demo-data.txt" \
        >"$SCRATCH/privileged.log" 2>&1 || status=$?
    rm -rf "$own"
    cat "$SCRATCH/privileged.log"
    [ "$status" -eq 1 ] || desk_fail "the server ended with $status on port 400"
    grep -q 'привилегированный' "$SCRATCH/privileged.log" || desk_fail "the message does not say why"
    grep -q -- '--listen 127.0.0.1:4000' "$SCRATCH/privileged.log" || desk_fail "the message names no way out"
fi
echo "package: all checks passed"
