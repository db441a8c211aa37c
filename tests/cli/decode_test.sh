#!/usr/bin/env bash
# lumitel-cli decode through the real binary: telegrams back from codes,
# strict errors with their word, JSON, and a round trip over what batch makes.
source "$(dirname "$0")/lib.sh"

A='0000 006D 0010 0000 0026 0026 0072 0026 0026 0026 004c 0072 0098 0026 00be 0072 0026 0026 0130 0072 017c 0072 0026 0026 0130 0072 004c 0026 0026 0026 0026 0026 0026 0026 0026 03dc '
C='0000 006D 0000 0012 0072 0026 0026 0026 0026 0026 004c 00be 004c 0026 0026 0026 00be 00be 0026 0050 0100 00BE 017c 00be 0026 012B 002B 00BE 004D 0025 0026 0026 0026 0026 0026 0026 0026 0180 0011 0018 '

# The text report of example C, line by line.
got=$(run decode "$C")
rc=$?
[[ $rc == 0 ]] || fail "decode C: exit $rc"
expect_lines "decode C" "$got" \
    'carrier:       38.029 kHz (frequency word 006D), a cell of 38 periods lasts 0.999 ms' \
    'repetition:    on, 18 burst pairs in word 4, repeated while the key is held' \
    'variant:       NG (gaps of 5 cells)' \
    'frame 1:       0x54 lead byte, words 5-12: size code 4, 8 bits' \
    'frame 3:       0x03 address low, words 19-22 (NG fixed text)' \
    'frame 5:       0xFF data byte 2, words 25-28 (NG fixed text)' \
    'frame 6:       0xAA trailer, words 29-40 (NG fixed text)' \
    'group address: 01/2/003 (word 0A03)' \
    'summary:       GA: 01/2/003 - Bits: 8 - Data: [00FF]' \
    'meaning:       percent 100.0 % for 6001 %, 6002 % (typed: 100)' \
    'meaning:       signed 8-bit number -1 for 6101 (typed: -1)' \
    'meaning:       value ignored for F000, F001, F002 (no typed value gives this word)' \
    'encode:        makes the same words'
[[ -s $work/stderr ]] && fail "decode C wrote to stderr: $(cat "$work/stderr")"

got=$(run decode --two-level "$A")
grep -qxF 'summary:       GA: 01/0001 - Bits: 1 - Data: [0001]' <<<"$got" || fail "--two-level: $got"
grep -qxF 'meaning:       switch on for 0010 (typed: 1)' <<<"$got" || fail "switch: $got"
grep -qxF 'variant:       Standard (gaps of 3 cells)' <<<"$got" || fail "variant A: $got"
grep -qxF 'repetition:    off, 16 burst pairs in word 3, sent once' <<<"$got" || fail "counts A: $got"
got=$(run decode "$(run encode 16/0/0 10 1)")
grep -qxF 'group address: 00/0/000 (word 8000)' <<<"$got" || fail "bit 15 of the address: $got"
got=$(run decode "$(run encode 1/2/3 5001 20,5)")
grep -qxF 'meaning:       EIS 5 float 20.5 for 5001 °C, 5002 K, 5003 K/h, 5004 Lux, 5005 m/s, 5006 Pa, 5010 s, 5011 ms, 5020 mV, 5021 mA (typed: 20.5)' <<<"$got" ||
    fail "EIS 5 meaning in UTF-8: $got"
# Learned by a remote: upper case, CR LF, bursts a few periods long and short.
learned='0000 006D 0010 0000 002A 0022 0076 0022 002A 0022 0050 006E 009C 0022 00C2 006E 002A 0022 0134 006E 0180 006E 002A 0022 0134 006E 0050 0022 002A 0022 002A 0022 002A 0022 002A 03D8'
got=$(printf '%s\r\n' "$learned" | run decode)
grep -qxF 'summary:       GA: 01/0/001 - Bits: 1 - Data: [0001]' <<<"$got" || fail "learned code: $got"
grep -qxF 'encode:        makes other words, from word 5 on' <<<"$got" || fail "learned code differs: $got"

# Strict errors: exit 1, one line on stderr naming the word and what was expected.
expect_error 1 'word 6: "00G6" is not four hexadecimal digits' decode '0000 006D 0001 0000 0026 00G6'
expect_error 1 'word 4: the code ends after 3 words; expected at least four' decode '0000 006D 0001'
expect_error 1 'word 1: format 5000 (RC5) is not supported; expected 0000' decode '5000 0073 0000 0001 0001 0002'
expect_error 1 'word 2: frequency word 0000; expected a non-zero' decode '0000 0000 0001 0000 0026 0026'
expect_error 1 'word 41: expected the end of the code, as words 3 and 4 count 0 + 18 burst pairs' decode "${C}0026 0026"
expect_error 1 'word 6: duration 0000; expected a non-zero duration' decode '0000 006D 0001 0000 0026 0000'
# Valid Pronto, but no telegram: the frame where it fails.
# 0x41 in place of the lead byte 0x51: one pair fewer.
lead41=$(run encode 1/2/3 10 1 |
    sed 's/^0000 006D 0011 0000 0026 0026 0072 0026 0026 0026 004c 0072/0000 006D 0010 0000 0026 0026 00be 0026 004c 0072/')
expect_error 1 'frame 1 (lead byte), word 5: byte 0x41; expected a lead byte, 0x50 to 0x55' decode "$lead41"
expect_error 1 'frame 6 (trailer), word 27: the code ends after word 26' decode \
    "0000 006D 000B 0000 ${A:20:110}"
expect_error 1 'frame 1 (lead byte), word 8: the carrier is off in the closing cell' decode \
    '0000 006D 0002 0000 0026 0026 0026 0156'

# Several codes: each reported, bad ones named by their line; exit 1.
printf '%s\n\n%s\n   \n%s\n' "$A" 'nonsense' "$C" | run decode >"$work/many"
rc=$?
[[ $rc == 1 ]] || fail "stdin with a bad line: exit $rc"
grep -qxF 'line 1:' "$work/many" || fail "no header for line 1: $(cat "$work/many")"
grep -qxF 'line 5:' "$work/many" || fail "no header for line 5"
grep -qxF 'error:         word 1: "nonsense" is not four hexadecimal digits' "$work/many" ||
    fail "bad line not reported on stdout"
[[ $(cat "$work/stderr") == 'lumitel-cli decode: line 3: word 1: "nonsense" is not four hexadecimal digits' ]] ||
    fail "stderr for stdin: $(cat "$work/stderr")"
expect_error 1 'code 2: word 1: "0000006D"' decode "$A" '0000006D' "$C"
expect 0 "" -- decode </dev/null

# JSON: one object per code and line, errors included.
run decode --json "$A" 'nonsense' "$C" >"$work/json"
[[ $? == 1 ]] || fail "--json with a bad code: exit not 1"
[[ $(wc -l <"$work/json") == 3 ]] || fail "--json: not three lines"
jq -e -s '
    .[0].valid and .[0].summary == "GA: 01/0/001 - Bits: 1 - Data: [0001]" and
    .[0].variant == "standard" and .[0].repetition == false and .[0].counts == [16, 0] and
    .[0].groupAddress == "01/0/001" and .[0].groupAddressWord == 2049 and .[0].bits == 1 and
    .[0].data == "0001" and .[0].sameAsEncode and (.[0].frames | length) == 6 and
    .[0].frames[5].role == "trailer" and .[0].carrier.frequencyWord == "006D" and
    (.[0].carrier.kHz * 1000 | round) == 38029 and
    .[0].meanings[0] == {"type": "0010", "text": "0010:Switch", "unit": "", "conversion": "switch",
                         "value": 1, "valueText": "1"} and
    (.[1].valid | not) and .[1].error.problem == "not-a-word" and .[1].error.word == 1 and
    .[1].error.frame == null and
    .[2].variant == "ng" and .[2].repetition and .[2].frames[2].ngFixed and
    (.[2].meanings | map(.type)) == ["6001", "6002", "6003", "6100", "6101", "F000", "F001", "F002"]
' "$work/json" >/dev/null || fail "--json content: $(cat "$work/json")"
run decode --json "$lead41" | jq -e '.error == {"problem": "not-a-lead-byte", "word": 5, "frame": 1,
    "message": "frame 1 (lead byte), word 5: byte 0x41; expected a lead byte, 0x50 to 0x55 (0x50 OR the size code)"}
    and (.frames | length) == 1' >/dev/null || fail "--json framing error"
# Bytes that are no UTF-8 still give valid JSON.
run decode --json $'0000 006D \xff\xfe 0000' | jq -e '.error.problem == "not-a-word"' >/dev/null ||
    fail "--json with bytes that are no UTF-8"
run decode --json "$(run encode 1/2/3 5001 20,5)" |
    jq -e '.meanings[0].text == "5001:Temperature [°C] 16-Bit" and .meanings[0].unit == "°C"' \
        >/dev/null || fail "--json UTF-8 texts"

# Round trip: every code that batch makes reads back into its row's
# telegram, variant and repetition.
{
    echo 'group_address,type,value,variant,repeat'
    types=$(run types | awk 'NR > 1 {print $1}')
    for type in $types; do
        for address in 0/0/0 1/2/3 31/7/255 15/2047 16/0/0 0/0/-1 3/7/200 1/5; do
            for value in 0 1 -1 '"20,5"' 0.29 255 -32768 abc; do
                for variant in standard ng; do
                    for repeat in 0 1; do
                        echo "$address,$type,$value,$variant,$repeat"
                    done
                done
            done
        done
    done
} >"$work/telegrams.csv"
run batch "$work_win/telegrams.csv" >"$work/codes.csv"
[[ $? == 0 ]] || fail "batch for the round trip: $(head -3 "$work/stderr")"
# The last four fields hold no commas: variant, repeat, summary, code.
awk -F, '{sub(/\r$/, "")} NR > 1 && $NF != "" {print $(NF-1) "|" $(NF-3) "|" ($(NF-2) == "1" ? "true" : "false")}' \
    "$work/codes.csv" >"$work/expected"
awk -F, '{sub(/\r$/, "")} NR > 1 && $NF != "" {print $NF}' "$work/codes.csv" | run decode --json >"$work/decoded"
[[ $? == 0 ]] || fail "decode of batch's codes: $(head -3 "$work/stderr")"
jq -r '"\(.summary)|\(.variant)|\(.repetition)|\(.sameAsEncode)"' "$work/decoded" >"$work/actual"
rows=$(wc -l <"$work/expected")
((rows == 24 * 8 * 8 * 4)) || fail "round trip over $rows codes, expected $((24 * 8 * 8 * 4))"
sed 's/$/|true/' "$work/expected" | diff - "$work/actual" >"$work/diff" ||
    fail "round trip differs:$NL$(head "$work/diff")"

# Usage and help.
expect_error 2 '--bogus' decode --bogus "$A"
run decode --help | grep -q -- '--json' || fail "decode --help"

# Input without end is refused at a generous limit, with a word, not by
# running out of memory.
expect_error 1 "standard input is larger than 256 MiB; not read" decode </dev/zero

finish "lumitel-cli decode"
