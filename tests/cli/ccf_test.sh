#!/usr/bin/env bash
# lumitel-cli ccf through the real binary, on files that ccf_fixtures.py
# writes from the published layout; every file the tool writes is checked
# again by ccf_check.py, a reader of its own.
source "$(dirname "$0")/lib.sh"

python3 "$here/ccf_fixtures.py" "$work" || fail "the fixtures could not be written"
check() { python3 "$here/ccf_check.py" "$@"; }
# words CODE: a code's words as ccf_check takes them, 0000.006D...
words() { tr -s ' ' '\n' <<<"$1" | grep . | tr a-f A-F | paste -sd.; }
listed() { tr -s ' ' '\n' <<<"$1" | grep . | tr a-f A-F | paste -sd' '; }
w() { printf '%s\n' "$work_win/$1"; }
# Every layout natively; under Wine, where each run costs more, one gray
# and one colour with UDB.
fixtures=(gray_timers gray gray_udb colour timers_udb tonto)
((wine)) && fixtures=(gray colour tonto)
temp=$(run encode 1/2/3 5001 20,5)
switch=$(run encode 1/0/1 1 1)
ng=$(run encode --ng --repeat 1/0/1 1 1)

# list: the tree, hidden panels marked, actions with their codes, names in
# the form --button takes; the same buttons and codes as the other reader.
for fixture in "${fixtures[@]}"; do
    out=$(run ccf list "$(w $fixture.ccf)")
    rc=$?
    [[ $rc == 0 ]] || fail "list $fixture: exit $rc: $(cat "$work/stderr")"
    expect_lines "list $fixture" "$out" '  panel Learned (hidden)' '    button TV/Main/Vol\/+' \
        '    button TV/Main/K\xFCche' '      1 delay (p1 0x00000000, p2 0x000001F4)' \
        '      1 alias to a button TV/Learned/L1' '    button Macros/All/Go' 'HOME HOME' \
        'macro group Macros' '    button TV/Main/Deep'
    json=$(run ccf list --json "$(w $fixture.ccf)")
    mine=$(python3 -c '
import json, sys
tree = json.load(sys.stdin)
buttons = [b for d in tree["devices"] for p in d["panels"] for b in p["buttons"]]
codes = {b["path"]: b for b in buttons}
def resolve(b, seen):
    out = []
    for a in b["actions"]:
        if a["kind"] == "IR code":
            out.append(a["code"].replace(" ", "."))
        elif a.get("target") and a["target"] not in seen:
            seen.add(a["target"])
            out += resolve(codes[a["target"]], seen)
    return out
for b in buttons:
    print(b["path"] + "\t" + " ".join(resolve(b, {b["path"]})))' <<<"$json")
    theirs=$(check codes "$work/$fixture.ccf")
    [[ $mine == "$theirs" ]] || fail "list --json $fixture and the other reader differ:$NL$mine${NL}--$NL$theirs"
done
grep -q '"hidden": true' <<<"$json" || fail "list --json marks no hidden panel"

# Every rule of the reader: exit 1 and one line that names the offset.
while IFS=$'\t' read -r name message; do
    expect_error 1 "$message" ccf list "$(w refused_$name.ccf)"
    grep -q ': offset 0x[0-9A-F]\{8\}: ' "$work/stderr" || fail "refused_$name: no offset in $(cat "$work/stderr")"
done <"$work/refused.txt"
expect_error 2 "cannot read" ccf list "$(w missing.ccf)"

# set: the byte-difference rule, and the other reader, on every patch.
# set_ok FIXTURE OUT 'PATH=WORDS'... -- ARGS: runs set, checks OUT.
set_ok() {
    local fixture=$1 out=$2
    shift 2
    local expected=()
    while [[ $1 != -- ]]; do expected+=("$1"); shift; done
    shift
    run ccf set "$(w $fixture.ccf)" "$(w $out)" "$@" >"$work/set.out"
    local rc=$?
    [[ $rc == 0 ]] || { fail "set $fixture $*: exit $rc: $(cat "$work/stderr")"; return; }
    [[ -s $work/stderr ]] && fail "set $fixture $*: stderr: $(cat "$work/stderr")"
    check patch "$work/$fixture.ccf" "$work/$out" "${expected[@]}" || fail "set $fixture $*: the check failed"
}
for fixture in "${fixtures[@]}"; do
    set_ok $fixture $fixture-power.ccf "TV/Main/Power=$(words "$temp")" -- --button TV/Main/Power 1/2/3 5001 20,5
    grep -q 'TV/Main/Power: 42 words in a new IR object at' "$work/set.out" || fail "set's report: $(cat "$work/set.out")"
    # Round trip: the list shows the new code, and the shared object's other user keeps its own.
    out=$(run ccf list "$(w $fixture-power.ccf)")
    grep -A1 -xF '    button TV/Main/Power' <<<"$out" | grep -qF ": $(listed "$temp")" ||
        fail "list after set $fixture:$NL$out"
    grep -A1 -xF '    button HOME/Start/Lights' <<<"$out" | grep -qF ': 0000 006D 0002 0000 0026 0026 0072 03DC' ||
        fail "the shared object's other button changed in $fixture"
    set_ok $fixture $fixture-two.ccf "TV/Main/Two=$(words "$ng")" -- --button TV/Main/Two --action 2 --ng --repeat 1/0/1 1 1
    set_ok $fixture $fixture-vol.ccf "TV/Main/Vol\/+=$(words "$switch")" -- --button 'TV/Main/Vol\/+' --code "$switch"
    set_ok $fixture $fixture-alias.ccf "TV/Main/Alias=$(words "$switch")" "TV/Learned/L1=$(words "$switch")" -- \
        --button TV/Main/Alias --follow-alias 1/0/1 1 1
    grep -qF 'TV/Main/Alias: alias followed to TV/Learned/L1; 34 words in a new IR object at' "$work/set.out" ||
        fail "follow-alias report: $(cat "$work/set.out")"
    grep -qF 'these buttons change with it: TV/Learned/L1' "$work/set.out" || fail "no word of the buttons that change"
    set_ok $fixture $fixture-sharer.ccf "TV/Main/Deep=$(words "$switch")" "TV/Main/Sharer=$(words "$switch")" -- \
        --button TV/Main/Deep --follow-alias 1/0/1 1 1
    # Referenced once, the same length: written over, the file keeps its size.
    short='0000 006D 0002 0000 0026 0026 0072 0300'
    set_ok $fixture $fixture-inplace.ccf "TV/Main/K\xFCche=$(words "$short")" -- --button 'TV/Main/K\xFCche' --code "$short"
    grep -qF 'written over the IR object' "$work/set.out" || fail "not in place: $(cat "$work/set.out")"
    [[ $(stat -c %s "$work/$fixture.ccf") == $(stat -c %s "$work/$fixture-inplace.ccf") ]] || fail "in place changed the size"
    # Shared (Power and Lights use one object): appended though as long.
    set_ok $fixture $fixture-shared.ccf "TV/Main/Power=$(words "$short")" -- --button TV/Main/Power --code "$short"
    grep -qF 'in a new IR object' "$work/set.out" || fail "a shared object written over: $(cat "$work/set.out")"
done
# The other reader's rule for the tail: odd lengths are padded.
[[ $(($(stat -c %s "$work/gray.ccf") % 2)) == 1 ]] || fail "gray.ccf was meant to have an odd length"

# Refused: exit code, one line that says why, and no output file.
while IFS='|' read -r code message args; do
    eval "set -- $args"
    expect_error "$code" "$message" ccf set "$(w gray_timers.ccf)" "$(w refused-out.ccf)" "$@"
    [[ -e $work/refused-out.ccf ]] && { fail "an output file after: $args"; rm -f "$work/refused-out.ccf"; }
done <<'EOF'
1|button TV/Main/Alias is an alias to button TV/Learned/L1; give --follow-alias|--button TV/Main/Alias 1/0/1 1 1
1|changing button TV/Learned/L1 changes other buttons too (TV/Main/Alias); give --follow-alias|--button TV/Learned/L1 1/0/1 1 1
1|changing button TV/Main/Deep changes other buttons too (TV/Main/Sharer)|--button TV/Main/Deep 1/0/1 1 1
1|button TV/Main/Two has 2 IR code or alias actions; choose one with --action N (1 to 2)|--button TV/Main/Two 1/0/1 1 1
1|button TV/Main/Two has 2 actions; there is no action 3|--button TV/Main/Two --action 3 1/0/1 1 1
1|action 1 of button TV/Main/Vol\/+ is a delay; only an IR code|--button 'TV/Main/Vol\/+' --action 1 1/0/1 1 1
1|2 buttons are called TV/Main/Same (at 0x|--button TV/Main/Same 1/0/1 1 1
1|button TV/Main/Nothing has no IR code action|--button TV/Main/Nothing 1/0/1 1 1
1|button Macros/All/Go has no IR code action|--button Macros/All/Go 1/0/1 1 1
1|no button TV/Main/Lights in the file|--button TV/Main/Lights 1/0/1 1 1
1|no button TV/Main/Vol\/\/+ in the file|--button 'TV/Main/Vol\/\/+' 1/0/1 1 1
2|a character beyond ASCII (at byte 10), which cannot be converted|--button TV/Main/Küche 1/0/1 1 1
2|the button path has 4 parts; expected DEVICE/PANEL/BUTTON|--button TV/Main/Vol/+ 1/0/1 1 1
2|the button path has 2 parts|--button TV/Power 1/0/1 1 1
2|is not followed by|--button 'TV/Main/\q' 1/0/1 1 1
1|the code is not a Pronto code: |--button TV/Main/Power --code '0000 006D 0001'
1|the code is not a Pronto code: |--button TV/Main/Power --code ''
1|type 80 has no value bits; no code|--button TV/Main/Power 1/0/1 80 1
1|type 'xyz' is not a hexadecimal type code|--button TV/Main/Power 1/0/1 xyz 1
2|give either --code TEXT or GROUP_ADDRESS TYPE VALUE|--button TV/Main/Power
2|give either --code TEXT or GROUP_ADDRESS TYPE VALUE|--button TV/Main/Power --code '0000 006D 0000 0000' 1/0/1 1 1
EOF
expect_error 1 "refused_crc.ccf: offset 0x" ccf set "$(w refused_crc.ccf)" "$(w refused-out.ccf)" --button TV/Main/Power 1/0/1 1 1
[[ -e $work/refused-out.ccf ]] && fail "an output file from a bad input"

# Never overwritten: an existing output stays as it was, the input too.
printf 'keep me' >"$work/exists.ccf"
expect_error 2 "exists already; the output is always a new file" \
    ccf set "$(w gray_timers.ccf)" "$(w exists.ccf)" --button TV/Main/Power 1/0/1 1 1
[[ $(cat "$work/exists.ccf") == 'keep me' ]] || fail "an existing file was overwritten"
cp "$work/gray_timers.ccf" "$work/same.ccf"
expect_error 2 "exists already" ccf set "$(w same.ccf)" "$(w same.ccf)" --button TV/Main/Power 1/0/1 1 1
cmp -s "$work/gray_timers.ccf" "$work/same.ccf" || fail "the input was written in place"

# The model's memory: 380 KiB for the TS1000 family, the least published
# figure where none is (gray without timers).
set_ok gray_timers big-ok.ccf "TV/Main/Power=$(words "$short")" -- --button TV/Main/Power --code "$short"
expect_error 1 "bytes, more than the 389120 bytes of the model's memory" \
    ccf set "$(w full_ts1000.ccf)" "$(w full-out.ccf)" --button TV/Main/Power 1/2/3 5001 20,5
expect_error 1 "(no figure is published for this capability; the smallest published one is the limit)" \
    ccf set "$(w full_gray.ccf)" "$(w full-out.ccf)" --button TV/Main/Power 1/2/3 5001 20,5
[[ -e $work/full-out.ccf ]] && fail "a file beyond the model's memory was written"
set_ok full_ts1000 full-short.ccf "TV/Main/Power=$(words "$short")" -- --button TV/Main/Power --code "$short"

# batch: many buttons at once, from the telegram columns or from codes;
# the output of batch feeds it.
cat >"$work/rows.csv" <<'EOF'
button,group_address,type,value,variant,repeat
TV/Main/Power,1/2/3,5001,"20,5",,
"TV/Main/Vol\/+",1/0/1,1,1,ng,1
TV/Main/K\xFCche,1/0/1,1,1,,
Amp/Main/On,1/0/1,1,1,,
EOF
run ccf batch "$(w gray_udb.ccf)" "$(w batch.ccf)" "$(w rows.csv)" >"$work/batch.out"
rc=$?
[[ $rc == 0 ]] || fail "ccf batch: exit $rc: $(cat "$work/stderr")"
check patch "$work/gray_udb.ccf" "$work/batch.ccf" "TV/Main/Power=$(words "$temp")" "TV/Main/Vol\/+=$(words "$ng")" \
    "TV/Main/K\xFCche=$(words "$switch")" "Amp/Main/On=$(words "$switch")" || fail "ccf batch: the check failed"
grep -qF 'batch.ccf: 4 buttons' "$work/batch.out" || fail "ccf batch report: $(cat "$work/batch.out")"
run batch "$(w rows.csv)" >"$work/codes.csv" || fail "batch of rows.csv: $(cat "$work/stderr")"
run ccf batch "$(w gray.ccf)" "$(w from-batch.ccf)" "$(w codes.csv)" >/dev/null || fail "ccf batch of batch's output: $(cat "$work/stderr")"
check patch "$work/gray.ccf" "$work/from-batch.ccf" "TV/Main/Power=$(words "$temp")" "TV/Main/Vol\/+=$(words "$ng")" \
    "TV/Main/K\xFCche=$(words "$switch")" "Amp/Main/On=$(words "$switch")" || fail "ccf batch of batch's output: the check failed"
printf 'code,button\n%s,TV/Main/Alias\n' "$switch" >"$work/alias.csv"
run ccf batch --follow-alias "$(w colour.ccf)" "$(w batch-alias.ccf)" "$(w alias.csv)" >/dev/null || fail "ccf batch --follow-alias: $(cat "$work/stderr")"
check patch "$work/colour.ccf" "$work/batch-alias.ccf" "TV/Main/Alias=$(words "$switch")" "TV/Learned/L1=$(words "$switch")" ||
    fail "ccf batch --follow-alias: the check failed"

# One row reader: batch and ccf batch take a row by the same rules, and
# the code ccf batch puts in is the one batch writes for it.
# header|row|taken
n=0
while IFS='|' read -r head row taken; do
    n=$((n + 1))
    printf '%s\n%s\n' "$head" "$row" >"$work/rule.csv"
    run batch "$(w rule.csv)" >"$work/rule.out"
    by_batch=$?
    run ccf batch "$(w gray.ccf)" "$(w rule-$n.ccf)" "$(w rule.csv)" >/dev/null
    by_ccf=$?
    [[ $( ((by_batch == 0)) && echo yes || echo no) == "$taken" ]] ||
        fail "batch on [$head / $row]: exit $by_batch"
    [[ $( ((by_ccf == 0)) && echo yes || echo no) == "$taken" ]] ||
        fail "ccf batch on [$head / $row]: exit $by_ccf: $(cat "$work/stderr")"
    if [[ $taken == yes && $by_batch == 0 ]]; then
        made=$(tr -d '\r' <"$work/rule.out" | tail -1)
        check patch "$work/gray.ccf" "$work/rule-$n.ccf" "Amp/Main/On=$(words "${made##*,}")" ||
            fail "ccf batch on [$head / $row]: not batch's code"
    fi
done <<'ROWS'
button,group_address,type,value,variant,repeat|Amp/Main/On,1/0/1,1,1,Ng,1|yes
button,group_address,type,value,variant,repeat|Amp/Main/On,1/0/1,1,1,nG,|yes
button,group_address,type,value,variant,repeat|Amp/Main/On,1/0/1,1,1,STANDARD,0|yes
button,group_address,type,value,variant,repeat|Amp/Main/On,1/0/1,1,1, ng , 1 |yes
button,group_address,type,value,variant,repeat|Amp/Main/On,1/0/1, 0x1 ,1,,|yes
button,group_address,type,value,variant,repeat|Amp/Main/On,1/0/1,1,1,fast,|no
button,group_address,type,value,variant,repeat|Amp/Main/On,1/0/1,1,1,,2|no
button,group_address,type,value,variant,variant|Amp/Main/On,1/0/1,1,1,ng,|no
button,group_address,type, type ,value|Amp/Main/On,1/0/1,1,1,1|no
ROWS

# In place and appended in one run, on a file of odd length.
printf 'button,code\n"TV/Main/K\\xFCche",%s\nAmp/Main/On,%s\n' "$short" "$switch" >"$work/mixed.csv"
run ccf batch "$(w gray.ccf)" "$(w mixed.ccf)" "$(w mixed.csv)" >"$work/batch.out" || fail "ccf batch mixed: $(cat "$work/stderr")"
grep -qF 'TV/Main/K\xFCche: 8 words written over the IR object' "$work/batch.out" || fail "ccf batch mixed: $(cat "$work/batch.out")"
check patch "$work/gray.ccf" "$work/mixed.ccf" "TV/Main/K\xFCche=$(words "$short")" "Amp/Main/On=$(words "$switch")" ||
    fail "ccf batch mixed: the check failed"

# All or nothing: every bad row listed, no output.
cat >"$work/bad.csv" <<'EOF'
button,group_address,type,value
TV/Main/Power,1/2/3,5001,"20,5"
TV/Main/Alias,1/0/1,1,1
TV/Main/Same,1/0/1,1,1
TV/Main/Power,1/0/1,1,1
Amp/Main/On,1/0/1,xyz,1
Amp/Main/On,1/0/1,1
TV/Main/Küche,1/0/1,1,1
Amp/Main/On,1/0/1,80,1
HOME/Start/Lights,1/0/1,1,1
EOF
run ccf batch "$(w gray_timers.ccf)" "$(w bad-out.ccf)" "$(w bad.csv)" >/dev/null
rc=$?
[[ $rc == 1 ]] || fail "ccf batch with bad rows: exit $rc"
[[ -e $work/bad-out.ccf ]] && fail "ccf batch wrote a file despite bad rows"
cat >"$work/want" <<'EOF'
lumitel-cli ccf batch: line 3: button TV/Main/Alias is an alias to button TV/Learned/L1; give --follow-alias to change that button's code, and with it every button that aliases it
lumitel-cli ccf batch: line 4: 2 buttons are called TV/Main/Same (at 0x0000027D 0x0000029B); names must single out one button
lumitel-cli ccf batch: line 5: button TV/Main/Power is set on line 2 already
lumitel-cli ccf batch: line 6: type 'xyz' is not a hexadecimal type code of at most 32 bits
lumitel-cli ccf batch: line 7: 3 fields, expected 4 as in the header
lumitel-cli ccf batch: line 8: the button path holds a character beyond ASCII (at byte 10), which cannot be converted: names are in the remote's own font, whose characters beyond ASCII are not publicly known; write the file's byte as \xNN, as ccf list shows it
lumitel-cli ccf batch: line 9: type 80 has no value bits; no code
lumitel-cli ccf batch: 7 bad row(s); nothing written
EOF
diff "$work/want" "$work/stderr" >"$work/diff" || fail "ccf batch bad rows:$NL$(cat "$work/diff")"
printf 'group_address,type,value\n1/0/1,1,1\n' >"$work/nobutton.csv"
expect_error 1 "the header needs a column button and either code or group_address,type,value" \
    ccf batch "$(w gray.ccf)" "$(w x.ccf)" "$(w nobutton.csv)"
printf 'button,code\n' >"$work/empty.csv"
expect_error 1 "the CSV has no rows; nothing written" ccf batch "$(w gray.ccf)" "$(w x.ccf)" "$(w empty.csv)"
[[ -e $work/x.ccf ]] && fail "ccf batch wrote a file without rows"

# Tonto's layout without timers (the attributes at 64): its own file, read
# as the other reader reads it, and patched with that layout kept.
sample=$work/tonto-sample.ccf
cp "$here/ccf_samples/tonto-capability-00000001.ccf" "$sample"
out=$(run ccf list "$(w tonto-sample.ccf)")
expect_lines "list of Tonto's file" "$out" \
    'capability 0x00000001 (gray, no timers; gray; attributes at 64, as Tonto saves them), 3684 bytes' \
    '    button Lights/Main/Ceiling' '  panel Store (hidden)' '      2 alias to a button Lights/Store/Learned1'
json=$(run ccf list --json "$(w tonto-sample.ccf)")
grep -q '"attributes_offset": 64' <<<"$json" || fail "list --json of Tonto's file: no attributes_offset 64"
[[ $(check codes "$sample" | wc -l) == 26 ]] || fail "the other reader: $(check codes "$sample" 2>&1 | head -3)"
attributes() { od -An -tx1 -j44 -N4 "$1" | tr -d ' \n'; }
set_ok tonto-sample sample-ceiling.ccf "Lights/Main/Ceiling=$(words "$temp")" -- --button Lights/Main/Ceiling 1/2/3 5001 20,5
same='0000 006D 0000 0004 001E 003A 001F 003B 0020 003C 0021 0040'
set_ok tonto-sample sample-inplace.ccf "Lights/Main/Ceiling=$(words "$same")" -- --button Lights/Main/Ceiling --code "$same"
grep -qF 'written over the IR object at 0x000001D8' "$work/set.out" || fail "Tonto's file in place: $(cat "$work/set.out")"
set_ok tonto-sample sample-alias.ccf "Lights/Alias/ToLearned=$(words "$switch")" "Lights/Store/Learned1=$(words "$switch")" \
    "Lights/Alias/Mixed=$(words "$switch")" -- --button Lights/Alias/ToLearned --follow-alias 1/0/1 1 1
for patched in sample-ceiling sample-inplace sample-alias; do
    [[ $(attributes "$work/$patched.ccf") == 00000040 ]] || fail "$patched: the attributes offset changed"
    run ccf list "$(w $patched.ccf)" >/dev/null || fail "$patched does not read: $(cat "$work/stderr")"
done
printf 'button,code\nLights/Main/Wall,%s\n"Lights/Odd/K\\xFCche",%s\n' "$switch" "$same" >"$work/tonto.csv"
run ccf batch "$(w tonto-sample.ccf)" "$(w sample-batch.ccf)" "$(w tonto.csv)" >/dev/null ||
    fail "ccf batch of Tonto's file: $(cat "$work/stderr")"
check patch "$sample" "$work/sample-batch.ccf" "Lights/Main/Wall=$(words "$switch")" "Lights/Odd/K\xFCche=$(words "$same")" ||
    fail "ccf batch of Tonto's file: the check failed"
[[ $(attributes "$work/sample-batch.ccf") == 00000040 ]] || fail "ccf batch: the attributes offset changed"

# The crafted file: an IR object inside a device's unread bytes, which was
# written over in place and reported checked; the reader refuses it.
expect_error 1 "the IR object at 0x000000DD (14 bytes) overlaps the device at 0x000000D1 (64 bytes)" \
    ccf set "$(w refused_ir_in_device.ccf)" "$(w overlap-out.ccf)" --button 'TV/Main/K\xFCche' \
    --code '0000 006D 0000 0000'
[[ -e $work/overlap-out.ccf ]] && fail "a file was written from a file whose objects overlap"

# OUT is a file, never standard output; ./- names a file called -.
printf 'button,code\nTV/Main/Power,%s\n' "$switch" >"$work/power.csv"
mkdir -p "$work/cwd"
while IFS='|' read -r args; do
    eval "set -- $args"
    (cd "$work/cwd" && expect_error 2 "OUT is '-', but a CCF file is binary and is checked after writing" "$@")
    [[ -e $work/cwd/- ]] && { fail "a file named - after: $args"; rm -f "$work/cwd/-"; }
done <<'END'
ccf set "$(w gray.ccf)" - --button TV/Main/Power 1/0/1 1 1
ccf set --button TV/Main/Power "$(w gray.ccf)" - -- 1/2/3 5001 -5
ccf batch "$(w gray.ccf)" - "$(w power.csv)"
END
(cd "$work/cwd" && run ccf set "$(w gray.ccf)" ./- --button TV/Main/Power 1/0/1 1 1 >/dev/null) ||
    fail "ccf set into ./-: $(cat "$work/stderr")"
check patch "$work/gray.ccf" "$work/cwd/-" "TV/Main/Power=$(words "$switch")" || fail "ccf set into ./-: the check failed"

# "--" after IN OUT, as encode's documentation has it before a negative value.
negative=$(run encode 1/2/3 5001 -5)
n=0
while IFS='|' read -r command expected args; do
    n=$((n + 1))
    eval "set -- $args"
    run ccf "$command" "$(w gray.ccf)" "$(w dashes-$n.ccf)" "$@" >/dev/null
    rc=$?
    [[ $rc == 0 ]] || { fail "ccf $command IN OUT $args: exit $rc: $(cat "$work/stderr")"; continue; }
    check patch "$work/gray.ccf" "$work/dashes-$n.ccf" "TV/Main/Power=$(words "${!expected}")" ||
        fail "ccf $command IN OUT $args: the check failed"
done <<'END'
set|negative|--button TV/Main/Power -- 1/2/3 5001 -5
set|negative|--button TV/Main/Power 1/2/3 -- 5001 -5
set|switch|--button TV/Main/Power --code "$switch" --
batch|switch|-- "$(w power.csv)"
batch|switch|"$(w power.csv)" --
END
# After "--" an option is a value like any other.
expect_error 2 "TELEGRAM: At Most 3 required but received 5" \
    ccf set "$(w gray.ccf)" "$(w dashes-x.ccf)" -- 1/2/3 5001 -5 --button TV/Main/Power

# Standard output full: the file stands and is checked, and exit 1 says
# that only the report was lost.
for command in set batch; do
    if [[ $command == set ]]; then args=(--button TV/Main/Power 1/0/1 1 1); else args=("$(w power.csv)"); fi
    run_raw ccf $command "$(w gray.ccf)" "$(w full-report-$command.ccf)" "${args[@]}" >/dev/full
    rc=$?
    [[ $rc == 1 ]] || fail "ccf $command > /dev/full: exit $rc"
    [[ $(cat "$work/stderr") == "lumitel-cli ccf $command: '$(w full-report-$command.ccf)' is written and checked, but the report could not be written to standard output" ]] ||
        fail "ccf $command > /dev/full: $(cat "$work/stderr")"
    check patch "$work/gray.ccf" "$work/full-report-$command.ccf" "TV/Main/Power=$(words "$switch")" ||
        fail "ccf $command > /dev/full: the file is not the checked one"
done

# A write that fails midway (a file size limit stands in for a full disk):
# exit 1, no output, nothing left beside it. Under Wine the limit's signal
# ends the process, which leaves its temporary file then, but never OUT.
mkdir -p "$work/limit"
(ulimit -f 64 && run ccf set "$(w full_ts1000.ccf)" "$(w limit/out.ccf)" --button TV/Main/Power --code "$short" >/dev/null)
rc=$?
[[ -e $work/limit/out.ccf ]] && fail "a write past the limit left out.ccf ($(stat -c %s "$work/limit/out.ccf") bytes)"
if ((wine)); then
    [[ $rc != 0 ]] || fail "a write past the limit: exit 0"
else
    [[ $rc == 1 ]] || fail "a write past the limit: exit $rc"
    grep -qxF "lumitel-cli ccf set: cannot write '$work/limit/out.ccf' (File too large); nothing written" "$work/stderr" ||
        fail "a write past the limit: $(cat "$work/stderr")"
    [[ -z $(ls -A "$work/limit") ]] || fail "left beside the output: $(ls -A "$work/limit")"
fi

# Never replaced, not even by a file that appears while the tool runs: it
# waits on the CSV's pipe until the other file is there.
mkfifo "$work/rows.fifo"
run ccf batch "$(w gray.ccf)" "$(w race.ccf)" "$(w rows.fifo)" >/dev/null &
racer=$!
exec 3>"$work/rows.fifo"
printf 'theirs' >"$work/race.ccf"
cat "$work/power.csv" >&3
exec 3>&-
wait $racer
rc=$?
[[ $rc == 2 ]] || fail "a file that appeared meanwhile: exit $rc"
grep -qF "race.ccf' exists already (it appeared while this ran); the output is always a new file, nothing written" \
    "$work/stderr" || fail "a file that appeared meanwhile: $(cat "$work/stderr")"
[[ $(cat "$work/race.ccf") == theirs ]] || fail "a file that appeared meanwhile was replaced"
ls -A "$work" | grep -q '^\.lumitel-' && fail "a temporary file was left: $(ls -A "$work" | grep '^\.lumitel-')"

# Past the model's memory, batch stops at the row that passes it.
printf 'button,code\nTV/Main/Nothing,%s\n"TV/Main/K\\xFCche",%s\nAmp/Main/On,%s\nTV/Main/Nothing,%s\n' \
    "$switch" "$short" "$temp" "$switch" >"$work/too-big.csv"
run ccf batch "$(w full_ts1000.ccf)" "$(w too-big.ccf)" "$(w too-big.csv)" >/dev/null
rc=$?
[[ $rc == 1 ]] || fail "ccf batch past the memory: exit $rc"
size=$(($(stat -c %s "$work/full_ts1000.ccf") + 6 + 2 * $(wc -w <<<"$temp")))
cat >"$work/want" <<END
lumitel-cli ccf batch: line 2: button TV/Main/Nothing has no IR code action
lumitel-cli ccf batch: line 4: with this row the result has $size bytes, more than the 389120 bytes of the model's memory; nothing written
END
diff "$work/want" "$work/stderr" >"$work/diff" || fail "ccf batch past the memory:$NL$(cat "$work/diff")"
[[ -e $work/too-big.ccf ]] && fail "ccf batch past the memory wrote a file"

# An address beyond the telegram's fields: the code as encode makes it, and
# a word on which address it sends, in set and in batch.
high=$(run encode 20/1/1 1 1)
run ccf set "$(w gray.ccf)" "$(w high.ccf)" --button TV/Main/Power 20/1/1 1 1 >/dev/null || fail "set 20/1/1: $(cat "$work/stderr")"
[[ $(cat "$work/stderr") == "lumitel-cli ccf set: warning: group address '20/1/1': main group 20 is beyond 0 to 15; the code sends 04/1/001 instead" ]] ||
    fail "set 20/1/1: $(cat "$work/stderr")"
check patch "$work/gray.ccf" "$work/high.ccf" "TV/Main/Power=$(words "$high")" || fail "set 20/1/1: the check failed"
printf 'button,group_address,type,value\nTV/Main/Power,20/1/1,1,1\n' >"$work/high.csv"
run ccf batch "$(w gray.ccf)" "$(w high-batch.ccf)" "$(w high.csv)" >/dev/null || fail "batch 20/1/1: $(cat "$work/stderr")"
[[ $(cat "$work/stderr") == "lumitel-cli ccf batch: line 2: warning: group address '20/1/1': main group 20 is beyond 0 to 15; the code sends 04/1/001 instead" ]] ||
    fail "batch 20/1/1: $(cat "$work/stderr")"
check patch "$work/gray.ccf" "$work/high-batch.ccf" "TV/Main/Power=$(words "$high")" || fail "batch 20/1/1: the check failed"

# No Pronto holds more than 5952 KiB: a larger file, or a device without
# end, is refused before it is read whole (once 2 GB were read to refuse).
truncate -s $((5952 * 1024 + 1)) "$work/huge.ccf"
truncate -s 2G "$work/2gb.ccf"
for input in "$(w huge.ccf)" "$(w 2gb.ccf)" "$(winpath /dev/zero)"; do
    expect_error 1 "is larger than 5952 KiB; not read (no Pronto's memory holds more)" ccf list "$input"
    expect_error 1 "is larger than 5952 KiB; not read" ccf set "$input" "$(w never.ccf)" --button TV/Main/Power 1/0/1 1 1
done
expect_error 1 "standard input is larger than 5952 KiB" ccf list - </dev/zero
[[ -e $work/never.ccf ]] && fail "ccf set wrote a file from an input past every model's memory"

finish "lumitel-cli ccf"
