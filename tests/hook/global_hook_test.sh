#!/usr/bin/env bash
# The real global hook under Wine: lumitel_hook_owner.exe loads LumitelKey.dll
# by its full path, installs the hook and owns the "#32770" window that bears
# MainWindowCaption; the key recorder, a second process it starts, holds the
# keyboard focus. Real key presses go to the X display with xdotool, and the
# owner's log tells what each key did (hook_owner.cpp describes it).
#
# Usage: global_hook_test.sh OWNER-EXE WINDOWS-PATH-OF-LumitelKey.dll
# (KEEP_LOG=FILE keeps the owner's log.)
set -euo pipefail
owner=$1
library=$2
wine_run=${LUMITEL_WINE_RUN:?set by the test registration}
: "${DISPLAY:?needs an X display}"
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/main_caption.sh"

work=$(mktemp -d)
log=$work/log
owner_pid=
recorder=
holding=
cleanup() {
    [[ -n $holding ]] && xdotool keyup F5  # never leave F5 held on the display
    exec 3>&- 2>/dev/null || true         # end of the commands: the owner quits
    if [[ -n $owner_pid ]]; then
        for _ in $(seq 100); do kill -0 "$owner_pid" 2>/dev/null || break; sleep 0.1; done
        if kill -0 "$owner_pid" 2>/dev/null; then
            kill "$owner_pid" 2>/dev/null || true
            # The recorder ends with its owner; else cut its X connection.
            [[ -n $recorder ]] && xdotool windowkill "$recorder" 2>/dev/null || true
        fi
    fi
    [[ -n ${KEEP_LOG:-} ]] && cp "$log" "$KEEP_LOG"
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "--- owner log:" >&2
    cat "$log" >&2 || true
    cat "$work/stderr" >&2 || true
    exit 1
}

count_lines() { grep -cE -- "$1" "$log" || true; }

# Waits up to SECONDS until the log has at least COUNT lines matching PATTERN.
wait_for() {
    local pattern=$1 count=${2:-1} seconds=${3:-15}
    for _ in $(seq $((seconds * 20))); do
        (($(count_lines "$pattern") >= count)) && return 0
        kill -0 "$owner_pid" 2>/dev/null || fail "the owner ended while waiting for: $pattern"
        sleep 0.05
    done
    fail "timed out waiting for: $pattern"
}

# WM_PLACE_CODE messages counted as of the owner's last key line.
places() {
    local line
    line=$(grep -E '^key ' "$log" | tail -n 1)
    [[ $line =~ places\ ([0-9]+)\ stray\ ([0-9]+)$ ]] || { echo 0; return; }
    echo "${BASH_REMATCH[1]}"
}

# Presses a key or a combination (as `xdotool key` takes it) while WHO has
# the focus, waits until WHO has had the release of every key in it, and
# prints how many WM_PLACE_CODE messages the press caused.
press() {
    local who=$1 keys=$2
    local pattern="^key $who (sys)?up " before releases
    before=$(places)
    releases=$(count_lines "$pattern")
    local plus=${keys//[^+]/}
    xdotool key --clearmodifiers "$keys"
    wait_for "$pattern" $((releases + ${#plus} + 1))
    echo $(($(places) - before))
}

# Gives WINDOW the X input focus, checks that X has it there, and then that
# a probe key (F8) reaches WHO on the Windows side; every key line also
# tells whether Windows had WHO as the focused foreground window.
focus() {
    local window=$1 who=$2
    local focused=
    for _ in $(seq 50); do
        timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || true
        [[ $(xdotool getwindowfocus) == "$window" ]] && { focused=1; break; }
        sleep 0.1
    done
    [[ -n $focused ]] || fail "X did not give the focus to window $window"
    expect "F8 as a probe of the focus in the $who" 0 "$(press "$who" F8)"
    # Under load Wine may still be moving its foreground when the probe
    # arrives: probe again until Windows, too, has WHO in front.
    for _ in $(seq 20); do
        grep -E "^key $who (sys)?down $F8 " "$log" | tail -n 1 | grep -q ' focused 1 ' && return 0
        sleep 0.1
        expect "F8 as a probe of the focus in the $who" 0 "$(press "$who" F8)"
    done
    fail "Windows did not bring the $who to the front"
}

expect() {
    local what=$1 expected=$2 actual=$3
    [[ $actual == "$expected" ]] || fail "$what: expected $expected WM_PLACE_CODE, got $actual"
    echo "ok - $what: $actual WM_PLACE_CODE"
}

# VK codes in hexadecimal, as the owner logs them.
F5=74 F8=77 SHIFT=10 MENU=12
f5_downs() { count_lines "^key recorder (sys)?down $F5 "; }
# Bits 31 and 30 of lParam clear: a first key-down.
first_down="[0-3][0-9a-f]{7}"

mkfifo "$work/commands"
"$wine_run" "$owner" "$library" <"$work/commands" >"$log" 2>"$work/stderr" &
owner_pid=$!
exec 3>"$work/commands"
send() { echo "$1" >&3; }

# The first Wine program of a run may be making the prefix.
wait_for '^registered ' 1 120
grep -q '^registered 1$' "$log" || fail "LumitelKeyboardRegister returned null"
wait_for '^recorder ready$'
recorder=$(timeout 20 xdotool search --sync --limit 1 --name '^LumitelKey test: keys$') \
    || fail "no key recorder window on the display"
focus "$recorder" recorder

downs=$(f5_downs)
expect "F5" 1 "$(press recorder F5)"
(($(f5_downs) == downs + 1)) || fail "F5 did not reach the focused process exactly once"
grep -qE "^key recorder down $F5 $first_down focused 1 mapped 1 " "$log" \
    || fail "no first key-down of F5 in the recorder, with the library mapped there"

expect "Shift+F5" 1 "$(press recorder shift+F5)"
grep -qE "^key recorder down $SHIFT " "$log" || fail "Shift did not reach the recorder"
expect "Ctrl+F5" 1 "$(press recorder ctrl+F5)"
expect "Alt+F5" 1 "$(press recorder alt+F5)"
grep -qE "^key recorder sysdown $F5 " "$log" || fail "Alt+F5 did not come as WM_SYSKEYDOWN"
grep -qE "^key recorder sysdown $MENU " "$log" || fail "Alt did not reach the recorder"

# Held down, the X server repeats the key: one placement all the same.
before=$(places)
downs=$(f5_downs)
releases=$(count_lines "^key recorder up $F5 ")
holding=1
xdotool keydown F5
wait_for "^key recorder down $F5 " $((downs + 1))
sleep 1.5
xdotool keyup F5
holding=
wait_for "^key recorder up $F5 " $((releases + 1))
repeats=$(($(f5_downs) - downs - 1))
expect "F5 held down ($repeats auto-repeats)" 1 $(($(places) - before))

expect "F6" 0 "$(press recorder F6)"
expect "A" 0 "$(press recorder a)"
expect "Shift+F6" 0 "$(press recorder shift+F6)"

# F5 while the main dialog itself has the focus: the hook runs in the
# owner's own process and posts to its own dialog.
send show
wait_for '^shown$'
dialog=$(timeout 20 xdotool search --sync --limit 1 --name "$(lumitel_caption_pattern)") \
    || fail "the owner's dialog is not on the display"
focus "$dialog" dialog
expect "F5 in the main dialog" 1 "$(press dialog F5)"

focus "$recorder" recorder
send unregister
wait_for '^unregister '
grep -q '^unregister 1$' "$log" || fail "LumitelKeyboardUnregister did not return non-zero"
downs=$(f5_downs)
expect "F5 after LumitelKeyboardUnregister" 0 "$(press recorder F5)"
(($(f5_downs) == downs + 1)) || fail "F5 did not reach the focused process"
send unregister
wait_for '^unregister ' 2
[[ $(grep '^unregister ' "$log" | tail -n 1) == 'unregister 0' ]] \
    || fail "a second LumitelKeyboardUnregister did not return 0"
echo "ok - a second LumitelKeyboardUnregister returns 0"

# Every key but the probes arrived where Windows had the focus.
! grep -E '^key .* focused 0 ' "$log" | grep -qvE "^key [a-z]+ (sys)?(down|up) $F8 " ||
    fail "a key arrived where the focus was not"
send quit
wait_for '^done '
grep -qE '^done places [0-9]+ stray 0$' "$log" || fail "WM_PLACE_CODE with other parameters"
wait "$owner_pid" || fail "the owner ended with an error"
owner_pid=
echo "ok - $(grep '^done ' "$log")"
