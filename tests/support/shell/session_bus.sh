# Private session buses. Part of lib.sh.
# shellcheck shell=bash
#
#   desk_start_bus           a private session bus (exports DBUS_SESSION_BUS_ADDRESS).
#                            Start one before the client: else it takes the
#                            bus of the environment (on a desktop: the user's
#                            own, with its panel) or, with none, libdbus tries
#                            to launch one and leaks its buffer when it cannot.
#   private_bus_config DIR   writes DIR/session-bus.conf, a session bus that
#                            listens in DIR (not in /tmp) and starts the services
#                            installed for sessions (for dbus-run-session
#                            --config-file, or a dbus-daemon of a test's own).

desk_start_bus() {
    local out pid
    out="$(dbus-daemon --session --fork --print-address=1 --print-pid=1)" ||
        desk_fail "no session bus"
    DBUS_SESSION_BUS_ADDRESS="$(sed -n 1p <<<"$out")"
    export DBUS_SESSION_BUS_ADDRESS
    pid="$(sed -n 2p <<<"$out")"
    DESK_PIDS+=("$pid")
}

private_bus_config() {
    cat >"$1/session-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$1</listen>
  <auth>EXTERNAL</auth>
  <standard_session_servicedirs/>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
}
