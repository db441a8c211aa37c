#!/usr/bin/env bash
# lumitel-cli plot through the real binary: the SVG picture of a code,
# rendered to check that it is a picture at all.
source "$(dirname "$0")/lib.sh"

code=$(run encode 1/2/3 5001 20,5)
run plot -o "$work_win/a.svg" "$code" >/dev/null
rc=$?
[[ $rc == 0 ]] || fail "plot: exit $rc: $(cat "$work/stderr")"
# The reference's picture is this one; the same bytes on every platform.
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
expect_error 1 "cannot write '$work_win/no/such/folder/e.svg' (" plot -o "$work_win/no/such/folder/e.svg" "$code"

# An existing file is replaced in one step, once the new one is complete;
# a write that fails midway (a file size limit stands in for a full disk)
# leaves it as it was, and nothing beside it.
mkdir -p "$work/out"
printf 'keep' >"$work/out/keep.svg"
run plot -o "$work_win/out/keep.svg" "$code" >/dev/null || fail "plot over a file: $(cat "$work/stderr")"
cmp -s "$work/out/keep.svg" "$root/docs/plot-example.svg" || fail "plot over a file: not replaced"
printf 'keep' >"$work/out/keep.svg"
(ulimit -f 4 && run plot -o "$work_win/out/keep.svg" "$code" >/dev/null)
rc=$?
[[ $(cat "$work/out/keep.svg") == keep ]] || fail "a write past the limit changed keep.svg"
if ((wine)); then
    # The limit's signal ends a Wine process outright: only its own file is left.
    [[ $rc != 0 ]] || fail "a write past the limit: exit 0"
else
    [[ $rc == 1 ]] || fail "a write past the limit: exit $rc"
    grep -qxF "lumitel-cli plot: cannot write '$work/out/keep.svg' (File too large); a file of that name is as it was" \
        "$work/stderr" || fail "a write past the limit: $(cat "$work/stderr")"
    [[ $(ls -A "$work/out") == keep.svg ]] || fail "left beside keep.svg: $(ls -A "$work/out")"
    # Through a link the file is replaced and the link stays; a device is
    # written to, never replaced by a file.
    ln -s keep.svg "$work/out/link.svg"
    run plot -o "$work/out/link.svg" "$code" >/dev/null || fail "plot through a link: $(cat "$work/stderr")"
    [[ -L $work/out/link.svg ]] && cmp -s "$work/out/keep.svg" "$root/docs/plot-example.svg" ||
        fail "plot through a link: the link replaced or the file not"
    run plot -o /dev/null "$code" >/dev/null || fail "plot -o /dev/null: $(cat "$work/stderr")"
    [[ -c /dev/null ]] || fail "plot -o /dev/null replaced the device"
fi
expect_error 2 '--output' plot "$code"
expect_error 2 'CODE' plot -o "$work_win/f.svg"
run plot --help | grep -q -- '--output' || fail "plot --help"

finish "lumitel-cli plot"
