#!/usr/bin/env bash
# Another account on the machine cannot stop the client from starting, nor
# make it hand over to a stranger, when there is no XDG_RUNTIME_DIR and the
# single instance's socket lives under the shared temporary folder: a
# listening socket or a plain file of `nobody` at the shared name, and the
# user's own folder taken first by `nobody` (its folder, a link). And an
# instance whose descriptors run out on idle connections stays the one later
# starts find.
set -euo pipefail
# shellcheck source=tests/support/shell/lib.sh
source "$(dirname "$0")/../support/shell/lib.sh"
desk_begin other_user
desk_need setpriv prlimit /usr/bin/python3
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIPPED: a second account is played by root through setpriv"
    exit 77
fi
desk_start_desktop
desk_start_server

# The shared temporary folder of this test, as /tmp is: anyone may create
# names there, nobody may remove another's.
chmod 711 "$DESK_TMP"
export TMPDIR="$DESK_TMP/shared"
mkdir -m 1777 "$TMPDIR"
me="$(id -u)"
SHARED_NAME="$TMPDIR/kormilus-client-$me-x%3a${DISPLAY#:}"
OWN="$TMPDIR/kormilus-$me"
OWN_SOCKET="$OWN/kormilus-client-$me-x%3a${DISPLAY#:}"
STRANGER_LOG="$DESK_TMP/shared/stranger.log"

as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }

# nobody's listening socket: it logs every connection and what it was sent.
stranger=""
stranger_listens() {
    as_nobody touch "$STRANGER_LOG"
    desk_spawn stranger setpriv --reuid=65534 --regid=65534 --clear-groups /usr/bin/python3 -c '
import os, socket, sys
server = socket.socket(socket.AF_UNIX)
server.bind(sys.argv[1])
os.chmod(sys.argv[1], 0o777)
server.listen(8)
log = open(sys.argv[2], "a", buffering=1)
log.write("listening\n")
while True:
    peer, _ = server.accept()
    peer.settimeout(2)
    try:
        log.write("connection, sent %r\n" % peer.recv(100))
    except OSError:
        log.write("connection, sent nothing\n")
    peer.close()
' "$1" "$STRANGER_LOG"
    desk_wait_for "nobody listens" 10 grep -q listening "$STRANGER_LOG"
}

# The client without a runtime folder; its output in $DESK_ART/$1.log. Qt
# itself warns that XDG_RUNTIME_DIR is not set; the client's own lines are
# the others.
own_lines() { grep -v '^QStandardPaths: ' "$DESK_ART/$1.log" || true; }
client=""
start_client() {
    desk_spawn client env -u XDG_RUNTIME_DIR "$DESK_CLIENT" --server "127.0.0.1:$DESK_PORT" \
        >"$DESK_ART/$1.log" 2>&1
    desk_wait_icon
    desk_wait_count "подключился" "$2"
    kill -0 "$client" || desk_fail "the client ended: $(cat "$DESK_ART/$1.log")"
}
second_start_hands_over() {
    local pid out="$DESK_ART/$1.log"
    desk_spawn pid env -u XDG_RUNTIME_DIR "$DESK_CLIENT" --server "127.0.0.1:$DESK_PORT" \
        >"$out" 2>&1
    desk_wait_exit "$pid" 20
    [ "$DESK_STATUS" -eq 0 ] || desk_fail "the second start ended with status $DESK_STATUS"
    [ "$(own_lines "$1")" = "Кормилус уже запущен: его окно выведено на передний план." ] ||
        desk_fail "the second start said: $(cat "$out")"
}
# The client said why it passed a name over: one line, with these words.
said_why() {
    local line word
    line="$(own_lines "$1")"
    shift
    [ "$(wc -l <<<"$line")" -eq 1 ] || desk_fail "not one line: $line"
    for word in "$@"; do
        _desk_has "$line" "$word" || desk_fail "the line does not say «$word»: $line"
    done
    echo "the client said: $line"
}
stop_client() {
    desk_stop "$client"
    desk_wait_no_icon
}
connections=1

desk_step "nobody listens on the shared name: the client starts and keeps its own folder"
stranger_listens "$SHARED_NAME"
start_client listener "$connections"
[ -z "$(own_lines listener)" ] || desk_fail "the client said: $(own_lines listener)"
[ "$(stat -c '%u %a %F' "$OWN")" = "$me 700 directory" ] ||
    desk_fail "the user's folder: $(stat -c '%u %a %F' "$OWN")"
[ -S "$OWN_SOCKET" ] || desk_fail "no socket in the user's folder"
second_start_hands_over listener-second
grep -q connection "$STRANGER_LOG" && desk_fail "nobody was reached: $(cat "$STRANGER_LOG")"
stop_client
desk_stop "$stranger"

desk_step "a plain file of nobody on the shared name"
rm -f "$SHARED_NAME"
as_nobody touch "$SHARED_NAME"
connections=$((connections + 1))
start_client file "$connections"
second_start_hands_over file-second
stop_client

desk_step "the user's folder made first by nobody, and nobody listening on the shared name"
rm -rf "$OWN" "$SHARED_NAME"
as_nobody mkdir -m 777 "$OWN"
stranger_listens "$SHARED_NAME"
connections=$((connections + 1))
start_client folder "$connections"
said_why folder "$OWN" "другой пользователь (uid 65534)" "$SHARED_NAME" "открыт другим пользователем"
desk_shot folder-taken
grep -q "bring-forward" "$STRANGER_LOG" && desk_fail "nobody was asked: $(cat "$STRANGER_LOG")"
stop_client
desk_stop "$stranger"

desk_step "the user's folder a link of nobody, and a plain file on the shared name"
rm -rf "$OWN" "$SHARED_NAME"
as_nobody ln -s "$DESK_TMP/shared" "$OWN"
as_nobody touch "$SHARED_NAME"
connections=$((connections + 1))
start_client link "$connections"
said_why link "$OWN" "ссылка" "$SHARED_NAME" "занято другим пользователем"
stop_client

desk_step "idle connections use up the descriptors: the instance stays the one later starts find"
# The sanitizers' runtime needs descriptors of its own to check a call (it
# reads the process's memory map): without any left it reports a fault that
# is its own. The unit test covers this path under the sanitizers.
if ldd "$DESK_CLIENT" | grep -q libasan; then
    echo "skipped under the sanitizers"
    exit 0
fi
rm -rf "$OWN" "$SHARED_NAME"
connections=$((connections + 1))
start_client limit "$connections"
open_fds() { find "/proc/$client/fd" -mindepth 1 -maxdepth 1 | wc -l; }
limit=$(($(open_fds) + 3))
prlimit --pid "$client" --nofile="$limit:$limit"
flood=""
desk_spawn flood /usr/bin/python3 -c '
import socket, sys, time
held = []
for _ in range(60):
    s = socket.socket(socket.AF_UNIX)
    s.setblocking(False)
    try:
        s.connect(sys.argv[1])
        held.append(s)
    except OSError:
        s.close()
time.sleep(30)
' "$OWN_SOCKET"
at_limit() { [ "$(open_fds)" -ge "$limit" ]; }
desk_wait_for "the client's descriptors are all in use ($limit)" 10 at_limit
sleep 1
[ -S "$OWN_SOCKET" ] || desk_fail "the socket was removed at the descriptor limit"
desk_stop "$flood"
second_start_hands_over limit-second
kill -0 "$client" || desk_fail "the client ended"
[ "$(desk_server_count "подключился")" -eq "$connections" ] || desk_fail "a second program connected"
stop_client
