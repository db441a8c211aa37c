#!/usr/bin/env bash
# decode's rules for codes that other gear learned or re-rendered, one
# table per rule: a short last burst, pauses between NG copies, a long NG
# lead-out, copies in a Pronto code, forms without a carrier, the
# repetition line in each form's terms, ESPHome's wait_time and carrier,
# and messages that name the form's own places.
source "$(dirname "$0")/lib.sh"

# decode_ok WHAT CODE LINE...: exit 0 and each LINE in the report.
decode_ok() {
    local what=$1 code=$2
    shift 2
    local got
    got=$(run decode "$code")
    local rc=$?
    [[ $rc == 0 ]] || { fail "$what: exit $rc: $(cat "$work/stderr")"; return; }
    expect_lines "$what" "$got" "$@"
}
# Replaces the last occurrence of OLD in TEXT by NEW.
last_replaced() { local text=$1 old=$2 new=$3; printf '%s' "${text%"$old"*}$new${text##*"$old"}"; }

A_SUMMARY='summary:       GA: 01/0/001 - Bits: 1 - Data: [0001]'
raw=$(run encode --format raw 1/0/1 0010 1)
ng_raw=$(run encode --format raw --ng 1/0/1 0010 1)

# --- A last burst a little short is the trailer's closing cell, not NG's closing pair.
for last in 985 960 920; do
    decode_ok "raw, last burst $last µs" "$(last_replaced "$raw" "+999 " "+$last ")" "$A_SUMMARY"
done
for format in flipper esphome lirc; do
    export_text=$(run encode --format "$format" 1/0/1 0010 1)
    decode_ok "$format, last burst 985 µs" "$(last_replaced "$export_text" "999" "985")" "$A_SUMMARY"
done
# Beyond the tolerance the message names the burst, not a gap.
expect_error 1 'frame 6 (trailer), value 31: a burst of 17 periods, shorter than a cell' \
    decode "$(last_replaced "$raw" "+999 " "+450 ")"

# --- NG copies: any pause after NG's closing burst (ESPHome's wait, Broadlink's
# repeat) separates them; so does one after a Standard trailer.
for pause in 0 1000 25000 100000; do
    first=${ng_raw% -631}
    decode_ok "NG raw copies, pause $pause µs" "$first -$((631 + pause)) $ng_raw" \
        "$A_SUMMARY" 'telegrams:     2, the same'
    first=${raw% -25980}
    decode_ok "Standard raw copies, pause $pause µs" "$first -$((25980 + pause)) $raw" \
        'telegrams:     2, the same'
done
esphome_copies=$(printf -- '- remote_transmitter.transmit_raw:\n    carrier_frequency: 38029Hz\n    code: [%s]\n' \
    "$(tr ' ' '\n' <<<"${ng_raw% -631} -25631 $ng_raw" | tr -d '+' | paste -sd, | sed 's/,/, /g')")
decode_ok "NG ESPHome copies, pause 25 ms" "$esphome_copies" 'telegrams:     2, the same'

# --- An NG Pronto code with a longer lead-out than 0018 is read; one
# shorter than 0.4 cell is no closing pair.
ng=$(run encode --ng 1/0/1 0010 1)
for final in 0019 0100 0400 FFFF; do
    decode_ok "NG final space $final" "${ng% 0018 } $final" "$A_SUMMARY" 'encode:        makes other words, from word 38 on'
done
expect_error 1 'word 37: expected the end of the code after the trailer (frame 6) or another copy' \
    decode "${ng% 0018 } 0008"

# --- Copies in a Pronto code's once or repeat part read as in the timing forms.
a=$(run encode 1/0/1 0010 1)
bursts=${a#0000 006D 0010 0000 }
other=$(run encode 1/0/2 0010 1)
other=${other#0000 006D 0010 0000 }
decode_ok "two copies sent once" "0000 006D 0020 0000 $bursts$bursts" "$A_SUMMARY" \
    'repetition:    off, 32 burst pairs in word 3, sent once; they hold 2 copies of the telegram' \
    'encode:        makes the same words'
decode_ok "two copies repeated" "0000 006D 0000 0020 $bursts$bursts" \
    'repetition:    on, 32 burst pairs in word 4, repeated while the key is held; they hold 2 copies of the telegram'
ng_bursts=${ng#0000 006D 0011 0000 }
decode_ok "three NG copies" "0000 006D 0033 0000 $ng_bursts$ng_bursts$ng_bursts" \
    'variant:       NG (gaps of 5 cells)' \
    'repetition:    off, 51 burst pairs in word 3, sent once; they hold 3 copies of the telegram'
expect_error 1 'telegram 2, from word 37: it sends group address word 0802' \
    decode "0000 006D 0020 0000 $bursts$other"
cut=$(cut -d' ' -f1-20 <<<"$bursts")
expect_error 1 'telegram 2: frame 5 (data byte 2), word 57: the code ends after cell 2 of the frame' \
    decode "0000 006D 001A 0000 $bursts$cut"

# --- raw and Broadlink state no carrier: the cell implies it, frequency
# words 0062 to 007C.
for header in 0068 0073 0062 007C; do
    decode_ok "raw with header $header" "$(run encode --format raw --header "0000 $header" 1/0/1 0010 1)" \
        "$A_SUMMARY" 'encode:        makes the same timings'
    got=$(run decode "$(run encode --format raw --header "0000 $header" 1/0/1 0010 1)")
    grep -q "^carrier: .* implied by the cell, as raw states none (frequency word $header)" <<<"$got" ||
        fail "raw $header: the implied carrier: $(grep carrier <<<"$got")"
    decode_ok "broadlink with header $header" \
        "$(run encode --format broadlink --header "0000 $header" 1/0/1 0010 1)" "$A_SUMMARY"
done
for header in 005A 0084; do
    expect_error 1 'where the form states no carrier, expected 898 µs to 1137 µs (38 periods of frequency words 0062 to 007C' \
        decode "$(run encode --format raw --header "0000 $header" 1/0/1 0010 1)"
done

# --- The repetition line in each form's own terms.
repetition_is() {
    local what=$1 want=$2
    shift 2
    run encode "$@" >"$work/code"
    local got
    got=$(run decode <"$work/code" | grep '^repetition:')
    [[ $got == "repetition:    $want" ]] || fail "repetition of $what: [$got], want [$want]"
}
repetition_is pronto 'on, 16 burst pairs in word 4, repeated while the key is held' --repeat 1/0/1 0010 1
repetition_is raw 'raw has no repeat part: it holds the telegram 3 times in a row' \
    --format raw --repeat --times 3 1/0/1 0010 1
repetition_is lirc 'LIRC sends the code again for as long as the key is held; it holds the telegram once' \
    --format lirc 1/0/1 0010 1
repetition_is globalcache 'COUNT 3, OFFSET 1: sent once, then from value 1 2 times more; it holds the telegram once' \
    --format globalcache --repeat --times 3 1/0/1 0010 1
repetition_is "globalcache once" 'COUNT 1: sent once; it holds the telegram once' --format globalcache 1/0/1 0010 1
repetition_is broadlink 'repeat byte 2: the packet is sent 3 times; it holds the telegram once' \
    --format broadlink --repeat --times 3 1/0/1 0010 1
repetition_is flipper 'the Flipper sends the signal again for as long as the button is held; it holds the telegram 2 times in a row' \
    --format flipper --repeat --times 2 1/0/1 0010 1
repetition_is esphome 'repeat: times: 3, wait_time 0 µs: sent 3 times; it holds the telegram once' \
    --format esphome --repeat --times 3 1/0/1 0010 1
repetition_is "esphome once" 'no repeat: sent once; it holds the telegram once' --format esphome 1/0/1 0010 1
repetition_is ucremote 'on, 16 burst pairs in word 4, repeated while the key is held' --format ucremote --repeat 1/0/1 0010 1

# --- ESPHome: the wait between copies written, and read back.
run encode --format esphome --repeat --times 3 1/0/1 0010 1 >"$work/esphome"
grep -qxF '      wait_time: 0ms' "$work/esphome" || fail "no wait_time: $(cat "$work/esphome")"
action=$(grep -v wait_time "$work/esphome")
for wait in '25ms|25000 µs' '0us|0 µs' '1.5 s|1500000 µs' '250µs|250 µs'; do
    given=${wait%|*} shown=${wait#*|}
    decode_ok "wait_time $given" "$action$NL      wait_time: $given" \
        "repetition:    repeat: times: 3, wait_time $shown: sent 3 times; it holds the telegram once"
done
decode_ok "no wait_time" "$action" \
    'repetition:    repeat: times: 3, no wait_time (ESPHome waits 25 ms): sent 3 times; it holds the telegram once'
run decode --json "$action$NL      wait_time: 25ms" | jq -e '.waitUs == 25000 and .sent == 3' >/dev/null ||
    fail "--json wait_time"
expect_error 1 'line 6: wait_time "25"; expected a time with its unit' decode "$action$NL      wait_time: 25"
expect_error 1 'line 6: wait_time "-1ms"' decode "$action$NL      wait_time: -1ms"
expect_error 1 'line 7: a second wait_time in one transmit_raw action (the first in line 6)' decode "$action$NL      wait_time: 1ms$NL      wait_time: 2ms"
expect_error 1 'wait_time without times' decode "$(grep -v 'times: 3' <<<"$action")$NL      wait_time: 1ms"

# --- ESPHome's carrier: nan, inf, 0 (its default) or none sends no carrier.
code_line=$(grep 'code:' <<<"$action")
for carrier in nanHz 0Hz 0kHz infHz -38kHz 'NaN Hz'; do
    expect_error 1 "line 2: carrier_frequency \"$carrier\"; expected a carrier above 0" \
        decode "- remote_transmitter.transmit_raw:$NL    carrier_frequency: $carrier$NL$code_line"
done
expect_error 1 'line 1: a transmit_raw action without carrier_frequency' \
    decode "- remote_transmitter.transmit_raw:$NL$code_line"

# --- Messages: two different telegrams are no copies; timing errors name
# the form's places; many copies need no 16-bit count.
two=$(run encode --format raw 1/0/2 0010 1)
got=$(run decode "$raw $two")
[[ $? == 1 ]] || fail "two telegrams: not exit 1"
grep -q '^telegrams:' <<<"$got" && fail "two telegrams reported as the same: $got"
expect_lines "two telegrams" "$got" \
    'error:         telegram 2, from value 33: it sends group address word 0802, data [0001], size code 1, Standard; expected the same telegram as telegram 1 (group address word 0801, data [0001], size code 1, Standard)'
run decode --json "$raw $two" | jq -e '(.valid | not) and (has("summary") | not) and (has("meanings") | not) and
    .error.problem == "copies-differ" and .error.where == "value 33" and .error.frame == null and
    (.error.message | startswith("telegram 2, from value 33"))' >/dev/null ||
    fail "--json of two telegrams: $(run decode --json "$raw $two")"
cut_raw=$(cut -d' ' -f1-22 <<<"$raw")
expect_error 1 'frame 5 (data byte 2), value 22: the code ends after byte 0x01; expected six frames' decode "$cut_raw"
run decode "$cut_raw" | grep -q 'word' && fail "a raw code's error names Pronto words"
run decode --json "$cut_raw" | jq -e '.error.problem == "code-ends" and .error.where == "value 22" and
    .error.frame == 5 and (.error | has("word") | not)' >/dev/null || fail "--json place of a raw error"
flipper_cut=$(printf 'Filetype: IR signals file\nVersion: 1\nname: a\ntype: raw\nfrequency: 38029\nduty_cycle: 0.33\ndata: %s\n' \
    "$(tr -d '+-' <<<"$cut_raw")")
expect_error 1 'frame 5 (data byte 2), line 7, value 22: the code ends' decode "$flipper_cut"
many=$(run encode --format raw 1/2/3 5001 20,5)
for _ in $(seq 4000); do printf '%s ' "$many"; done >"$work/many"
got=$(run decode <"$work/many")
[[ $? == 0 ]] || fail "4000 copies: $(cat "$work/stderr")"
expect_lines "4000 copies" "$got" 'repetition:    raw has no repeat part: it holds the telegram 4000 times in a row' \
    'summary:       GA: 01/2/003 - Bits: 16 - Data: [010C]' 'telegrams:     4000, the same'

finish "lumitel-cli decode rules"
