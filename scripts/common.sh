# Shared by run-tests.sh and run-demo.sh: installs what is missing and builds.
# shellcheck shell=bash

KORMILUS_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KORMILUS_JOBS="${KORMILUS_JOBS:-$(nproc 2>/dev/null || echo 2)}"

# Debian packages the build, the tests and the demo need.
KORMILUS_PACKAGES=(
    cmake ninja-build g++ clang-14 libclang-rt-14-dev pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev libqt6svg6 qt6-translations-l10n
    libxcb1-dev
    libgtest-dev libgmock-dev libbenchmark-dev libboost-dev
    xvfb xdotool trayer x11-apps x11-utils x11-xserver-utils openbox dbus imagemagick
    fonts-liberation fonts-dejavu-core poppler-utils cups printer-driver-cups-pdf
    desktop-file-utils appstream lintian man-db groff-base
    # The tray on StatusNotifierItem hosts (tests/hosts/): Xfce's panel, sway with waybar.
    openbox xfce4-panel sway waybar grim wtype qt6-wayland dbus-daemon systemd python3
    # A real Xfce login that autostarts the client (tests/hosts/xfce_session.sh), and the
    # log-off from one (tests/desktop/xfce_logoff.sh).
    xfce4-session xfwm4
    # Headless GNOME Shell with its AppIndicator extension (tests/hosts/gnome_shell.sh).
    gnome-shell gnome-shell-extension-appindicator gnome-screenshot xwayland python3-gi
    # Accessibility tests (tests/accessibility/): a real AT-SPI client and both keyboard groups.
    dbus dbus-bin at-spi2-core python3-pyatspi x11-xkb-utils libxtst6
    # The report page (tests/desktop/report_page.sh): the clock of a running program
    # moved on (libfaketime), and a dark and a high-contrast palette (qt6ct).
    faketime qt6ct
    # The install tests (tests/install/): a desktop's autostart run over the entry.
    dex
    # The keyboard road heard through the Orca screen reader: speech-dispatcher's
    # generic output module writes what Orca says to a file.
    orca speech-dispatcher
    # The lint stage of run-tests.sh: the format of the C++ (the clang-format of
    # the clang above) and the warnings of the shell scripts.
    clang-format-14 shellcheck
)

# poll_until [--alive PID] <tries> <command...>: runs the command every 0.1 s
# until it succeeds, at most <tries> times; with --alive it stops early once the
# process PID has ended. Succeeds when the command did.
poll_until() {
    local pid=""
    if [ "$1" = "--alive" ]; then
        pid="$2"
        shift 2
    fi
    local tries="$1"
    shift
    local i
    for ((i = 0; i < tries; i++)); do
        "$@" && return 0
        if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then
            return 1
        fi
        sleep 0.1
    done
    return 1
}

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# apt_waiting <apt-get arguments...>: apt-get as root, waiting while another
# apt or dpkg holds its locks (an automatic update, another installer). apt
# waits for the dpkg lock itself (DPkg::Lock::Timeout); the lock of the
# package lists and of the download folder it does not wait for, so a run that
# found one of those held is tried again, for the same 15 minutes at most.
APT_LOCK_SECONDS=900
apt_waiting() {
    local log status deadline=$((SECONDS + APT_LOCK_SECONDS))
    log="$(mktemp)"
    while :; do
        status=0
        as_root env DEBIAN_FRONTEND=noninteractive \
            apt-get -o DPkg::Lock::Timeout="$APT_LOCK_SECONDS" "$@" 2> >(tee "$log" >&2) || status=$?
        wait "$!" 2>/dev/null || true  # tee, so that the log is complete
        if [ "$status" -eq 0 ] || ! grep -q 'Could not get lock' "$log" || [ "$SECONDS" -ge "$deadline" ]; then
            rm -f "$log"
            return "$status"
        fi
        echo "apt-get: another program holds apt's lock; trying again in 5 s"
        sleep 5
    done
}

install_missing_packages() {
    local missing=()
    local pkg
    for pkg in "${KORMILUS_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    apt_waiting update
    apt_waiting install -y --no-install-recommends "${missing[@]}"
}

# build_preset <preset> [build folder]: configures with a preset of
# CMakePresets.json (default, sanitize, fuzz) in the preset's own folder, or in
# the folder given, and builds it.
build_preset() {
    local preset="$1"
    local dir="${2:-}"
    if [ -n "$dir" ]; then
        (cd "$KORMILUS_ROOT" && cmake --preset "$preset" -B "$KORMILUS_ROOT/$dir") || return
        cmake --build "$KORMILUS_ROOT/$dir" -j "$KORMILUS_JOBS"
    else
        (cd "$KORMILUS_ROOT" && cmake --preset "$preset" &&
            cmake --build --preset "$preset" -j "$KORMILUS_JOBS")
    fi
}

# configure_and_build <build folder> [cmake options...]: a build of one's own.
configure_and_build() {
    local dir="$1"
    shift
    cmake -S "$KORMILUS_ROOT" -B "$KORMILUS_ROOT/$dir" -G Ninja "$@"
    cmake --build "$KORMILUS_ROOT/$dir" -j "$KORMILUS_JOBS"
}
