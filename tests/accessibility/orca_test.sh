#!/usr/bin/env bash
# The keyboard road as a blind user walks it: the Orca screen reader with
# speech-dispatcher, whose generic output module writes every utterance to a
# file instead of a sound card, against the client and the sample server. The
# keys go through XTEST; what Orca said is read back from its debug log. Run
# under dbus-run-session.
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=tests/accessibility/session.sh
source "$HERE/session.sh"
desk_need orca speech-dispatcher
desk_start_x 1280x1024x24
desk_start_openbox
setxkbmap -layout us,ru
desk_start_server

# speech-dispatcher with one output module, which appends what it is given to
# speech.txt; nothing is played.
SPEECH="$DESK_TMP/speechd"
mkdir -p "$SPEECH/modules" "$SPEECH/log"
export DESK_SPEECH_FILE="$DESK_ART/speech.txt"
: >"$DESK_SPEECH_FILE"
cat >"$SPEECH/modules/file.conf" <<CONF
GenericExecuteSynth "printf '%s\\\\n' \\'\$DATA\\' >>$DESK_SPEECH_FILE"
GenericCmdDependency "printf"
AddVoice "en" "MALE1" "file"
AddVoice "ru" "MALE1" "file"
GenericLanguage "en" "english" "utf-8"
GenericLanguage "ru" "russian" "utf-8"
CONF
cat >"$SPEECH/speechd.conf" <<CONF
LogLevel 3
LogDir "$SPEECH/log"
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "file" "sd_generic" "file.conf"
DefaultModule file
DefaultLanguage "en"
CONF
desk_spawn DESK_SPEECHD_PID speech-dispatcher -s -t 0 -C "$SPEECH" >"$DESK_ART/speechd.log" 2>&1
_speechd_up() { [ -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" ]; }
desk_wait_for "speech-dispatcher listens" 20 _speechd_up

export DESK_ORCA_LOG="$DESK_ART/orca-debug.txt"
# Orca's own settings, but for the echo of every key pressed: the transcript
# keeps what the program makes Orca say.
mkdir -p "$DESK_TMP/orca"
cat >"$DESK_TMP/orca/user-settings.conf" <<CONF
{"general": {"enableKeyEcho": false, "enableEchoByCharacter": false, "enableBraille": false},
 "profiles": {"default": {"profile": ["Default", "default"], "enableKeyEcho": false,
                          "enableEchoByCharacter": false}},
 "pronunciations": {}, "keybindings": {}}
CONF
dbus-update-activation-environment DISPLAY XDG_RUNTIME_DIR
# Orca runs once per user account: it ends at once when any other process of
# this user is named orca (another test's, or the user's own). Ours waits for
# its turn then, and never replaces another.
_no_other_orca() { ! pgrep -u "$(id -u)" -x orca >/dev/null; }
_orca_speaks() { [ -s "$DESK_SPEECH_FILE" ]; }
for attempt in 1 2 3; do
    desk_step "Orca starts (attempt $attempt)"
    desk_wait_for "no other Orca of this user runs" 240 _no_other_orca
    desk_spawn DESK_ORCA_PID orca -u "$DESK_TMP/orca" --debug-file="$DESK_ORCA_LOG" \
        >"$DESK_ART/orca.log" 2>&1
    if poll_until --alive "$DESK_ORCA_PID" 600 _orca_speaks; then break; fi
    _desk_has "$(cat "$DESK_ART/orca.log")" "already running" ||
        desk_fail "Orca says nothing: $(tail -3 "$DESK_ART/orca.log")"
    desk_stop "$DESK_ORCA_PID"
    [ "$attempt" -lt 3 ] || desk_fail "another Orca kept running"
done

# No printer: «Печать» of the preview saves the page as a PDF file.
export CUPS_SERVER="$DESK_TMP/no-cups.sock"
export DESK_PDF_FILE="$DESK_ART/report.pdf"
start_accessible_client
/usr/bin/python3 "$HERE/orca_test.py"
desk_shot orca_test
