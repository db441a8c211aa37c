#!/usr/bin/env bash
# lumitel-cli plot through the real binary: the SVG picture of a code,
# rendered to check that it is a picture at all.
source "$(dirname "$0")/lib.sh"

code=$(run encode 1/2/3 5001 20,5)
run plot -o "$work_win/a.svg" "$code" >/dev/null
rc=$?
[[ $rc == 0 ]] || fail "plot: exit $rc: $(cat "$work/stderr")"
# The README's picture is this one; the same bytes on every platform.
cmp -s "$work/a.svg" "$root/docs/plot-example.svg" ||
    fail "plot of 1/2/3 5001 20,5 differs from docs/plot-example.svg (make it anew)"
for text in '>1 · lead byte<' '>0x55<' '>size code 5: 16 bits<' '>group address 01/2/003<' \
    '>data [010C] = EIS 5 float 20.5<' '>6 · trailer<' '>end of telegram<' '>ms<' \
    '>Standard Pronto code · sent once · carrier 38.029 kHz · cell of 38 periods = 0.999 ms<'; do
    grep -qF -- "$text" "$work/a.svg" || fail "the picture lacks $text"
done
[[ $(grep -c 'fill="#1f3b57"/>' "$work/a.svg") == 19 ]] || fail "not 19 bursts drawn"
rsvg-convert -o "$work/a.png" "$work/a.svg" || fail "rsvg-convert cannot render it"
[[ $(identify -format '%wx%h' "$work/a.png") == 1324x338 ]] ||
    fail "picture size: $(identify -format '%wx%h' "$work/a.png")"

# NG with repetition and the fixed texts; two-level addresses; to stdout.
got=$(run plot --two-level -o - "$(run encode --ng --repeat 1/2/3 6100 255)")
for text in 'NG Pronto code · repeated while the key is held' '>NG fixed text<' \
    '>group address 01/0515<' '>end; then again · NG fixed<' '>gap 10.1<'; do
    grep -qF -- "$text" <<<"$got" || fail "NG picture lacks $text"
done
rsvg-convert -o "$work/b.png" <<<"$got" || fail "NG picture does not render"

# Valid Pronto but no telegram: drawn as far as it goes, exit 1.
bad=${code/0072 0072 004c/0072 00be 004c}
run plot -o "$work_win/c.svg" "$bad" >/dev/null
rc=$?
[[ $rc == 1 ]] || fail "plot of a broken frame: exit $rc"
grep -qxF 'lumitel-cli plot: frame 4 (data byte 1), word 27: the carrier stays on until cell 12; expected the gap (off) after the closing cell, cell 10' \
    "$work/stderr" || fail "broken frame: $(cat "$work/stderr")"
grep -qF '>Pronto code, not a telegram<' "$work/c.svg" || fail "broken frame: no picture"
[[ $(grep -c '>3 · address low<' "$work/c.svg") == 1 && $(grep -c 'data byte 1<' "$work/c.svg") == 0 ]] ||
    fail "broken frame: frames 1 to 3 drawn, no more"
rsvg-convert -o "$work/c.png" "$work/c.svg" || fail "broken picture does not render"

# Not Pronto at all: nothing drawn.
expect_error 1 'word 3: "xyz" is not four hexadecimal digits' plot -o "$work_win/d.svg" '0000 006D xyz'
[[ -e $work/d.svg ]] && fail "a picture of no Pronto code"
expect_error 2 'cannot write' plot -o "$work_win/no/such/folder/e.svg" "$code"
expect_error 2 '--output' plot "$code"
expect_error 2 'CODE' plot -o "$work_win/f.svg"
run plot --help | grep -q -- '--output' || fail "plot --help"

finish "lumitel-cli plot"
