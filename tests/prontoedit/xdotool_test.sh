#!/usr/bin/env bash
# The stand-in as a shell test meets it: started through the Wine runner with
# a Unix path for its record, its button area found from the record, and a
# real double-click there with xdotool opening "Button Properties".
set -u
standin=${1:?path of prontoedit_standin.exe}
: "${LUMITEL_WINE_RUN:?set by the test registration}"
work=$(mktemp -d)
record=$work/record.txt
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$LUMITEL_WINE_RUN" "$standin" --lifetime 30 "$record" &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null; rm -rf "$work"' EXIT

# wait_for PATTERN: until a line of the record matches (at most 10 s).
wait_for() {
    for _ in $(seq 100); do
        grep -q -- "$1" "$record" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

wait_for ' area ' || { fail "no area line"; cat "$record" 2>/dev/null; exit 1; }
read -r _ _ left top right bottom < <(grep ' area ' "$record")
x=$(((left + right) / 2))
y=$(((top + bottom) / 2))
xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1

wait_for ' dblclk area ' || fail "no double-click recorded: $(cat "$record")"
wait_for '^[0-9]* properties-open 2$' || fail "no Button Properties: $(cat "$record")"
# The click point, in client coordinates of the area (inside its border).
read -r _ _ _ cx cy < <(grep ' dblclk area ' "$record")
((cx > 0 && cx < right - left && cy > 0 && cy < bottom - top)) ||
    fail "double-click point $cx,$cy outside the area of $((right - left))x$((bottom - top))"

# A key pressed while the stand-in has the X focus is recorded.
main=$(xdotool search --limit 1 --name '^ProntoEdit stand-in$') || fail "no stand-in window"
[[ -n ${main:-} ]] && xdotool windowfocus --sync "$main" key F5
wait_for ' key-down 74$' || fail "no key-down of F5 recorded: $(cat "$record")"

((failures == 0)) && echo "prontoedit stand-in under xdotool: all passed"
exit $((failures > 0))
