#!/usr/bin/env bash
# The export formats through the real binary: each format's export read
# back by decode to the same telegram, checked by a reader of the format's
# own (lirc's irsimsend, or tests/cli/ir_readers.py written from the
# formats' documentation), and bad input refused with its position.
source "$(dirname "$0")/lib.sh"

readers=$here/ir_readers.py
plugins=$(dirname "$(dpkg -L lirc | grep -m1 '/lirc/plugins/file.so')")
formats=(raw lirc globalcache broadlink flipper esphome ucremote)

# Telegrams: standard and NG, once and repeated, several EIS types.
cases=(
    "1/0/1 0010 1"
    "--ng 1/2/3 5001 -273,15"
    "--repeat 15/7/255 0070 200"
    "--ng --repeat 0/0/1 10000 65535"
)
line_of() { grep -m1 "^$1" | sed 's/  */ /g'; }

for case in "${cases[@]}"; do
    read -ra args <<<"$case"
    pronto=$(run encode "${args[@]}")
    want=$(run decode "$pronto")
    want_summary=$(line_of summary: <<<"$want")
    want_variant=$(line_of variant: <<<"$want")
    [[ -n $want_summary ]] || fail "no summary for $case"
    for format in "${formats[@]}"; do
        for times in 1 3; do
            [[ $times == 3 && $case != *--repeat* ]] && continue
            run encode --format "$format" --times "$times" "${args[@]}" >"$work/export"
            rc=$?
            [[ $rc == 0 ]] || { fail "encode --format $format $case: exit $rc: $(cat "$work/stderr")"; continue; }
            got=$(run decode <"$work/export")
            rc=$?
            [[ $rc == 0 ]] || fail "decode of $format ($case): exit $rc: $(cat "$work/stderr")"
            [[ $(line_of summary: <<<"$got") == "$want_summary" ]] ||
                fail "$format ($case): [$(line_of summary: <<<"$got")], want [$want_summary]"
            [[ $(line_of variant: <<<"$got") == "$want_variant" ]] || fail "$format ($case): variant"
            # Forced as well as detected.
            if [[ $case == "${cases[0]}" ]]; then
                run decode --format "$format" <"$work/export" >/dev/null || fail "decode --format $format"
            fi

            extra=()
            if [[ $format == lirc ]]; then
                # lirc's own parser: irsimsend writes what lircd would send.
                (cd "$work" && rm -f simsend.out && irsimsend -U "$plugins" export >/dev/null 2>&1)
                [[ -s $work/simsend.out ]] || fail "irsimsend could not read the lircd.conf ($case)"
                extra=("$work/simsend.out")
            fi
            python3 "$readers" "$format" "$pronto" "$times" "${extra[@]}" <"$work/export" >"$work/reader" ||
                fail "$format ($case, --times $times): $(cat "$work/reader")"
        done
    done
done

# batch: the same rows in every format; documents hold one named code per row.
cat >"$work/rows.csv" <<'EOF2'
name,group_address,type,value,variant
Küche Licht,1/0/1,0010,1,
Küche Licht,1/2/3,5001,"20,5",ng
,2/2/3,0070,7,
EOF2
for format in "${formats[@]}"; do
    run_raw batch --format "$format" "$work_win/rows.csv" >"$work/batch.$format"
    rc=$?
    [[ $rc == 0 ]] || fail "batch --format $format: exit $rc: $(cat "$work/stderr")"
    got=$(run decode --json --format "$format" <"$work/batch.$format" 2>&1 | grep -c '"valid":true')
    case $format in
        lirc | flipper | esphome | ucremote) want=3 ;;
        *) want=0 ;;  # CSV: decoded by its code column below
    esac
    if ((want)); then
        [[ $got == 3 ]] || fail "batch --format $format: $got valid codes of 3"
    else
        codes=$(python3 -c 'import csv, sys; [print(r[-1]) for r in list(csv.reader(open(sys.argv[1], newline="")))[1:]]' "$work/batch.$format")
        [[ $(wc -l <<<"$codes") == 3 ]] || fail "batch --format $format: rows"
        while read -r c; do
            run decode --format "$format" "$c" >/dev/null || fail "batch $format code $c"
        done <<<"$codes"
    fi
done
# Names: valid for the format and unique, from the name column or made.
names=$(tr -d '\r' <"$work/batch.lirc" | awk '$1 == "name" {print $2}' | tail -n +2)
[[ $names == "Kueche_Licht${NL}Kueche_Licht_l3${NL}ga2_2_3_t0070_v7_l4" ]] || fail "lirc names: [$names]"
(cd "$work" && rm -f simsend.out && irsimsend -U "$plugins" batch.lirc >/dev/null 2>&1)
[[ $(grep -c pulse "$work/simsend.out" 2>/dev/null) -gt 40 ]] || fail "irsimsend on the batch lircd.conf"
grep -c '^name: ' "$work/batch.flipper" | grep -qx 3 || fail "flipper names"
python3 -c 'import sys, yaml; d = yaml.safe_load(open(sys.argv[1])); assert len(d["button"]) == 3' \
    "$work/batch.esphome" || fail "esphome batch is no YAML of 3 buttons"
# A codeset: its header once, a quoted row per code, keys as in the other named forms.
python3 -c '
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline="")))
assert rows[0] == ["key", "format", "code"], rows[0]
assert [r[0] for r in rows[1:]] == ["Kueche_Licht", "Kueche_Licht_l3", "ga2_2_3_t0070_v7_l4"], rows
assert all(r[1] == "PRONTO" for r in rows[1:])
' "$work/batch.ucremote" || fail "ucremote batch: $(cat "$work/batch.ucremote")"

# A learned code: the sender's clock 4 % slow, marks 80 µs long, spaces
# 80 µs short, still reads; 10 % slow no longer does where the form states
# its carrier (8.5 % is read: a 5 % clock, 3 % jitter). Raw states none:
# its cell implies one, up to about 12 % off.
raw=$(run encode --format raw 1/2/3 5001 20,5)
jitter() { awk -v s="$1" '{for (i = 1; i <= NF; i++) { v = substr($i, 2) * s; v += (i % 2 ? 80 : -80); printf "%s%s%d", (i > 1 ? " " : ""), substr($i, 1, 1), v } print ""}' <<<"$raw"; }
got=$(run decode "$(jitter 1.04)")
[[ $? == 0 ]] || fail "jitter 4 %: $(cat "$work/stderr")"
grep -q 'worst duration: value' <<<"$got" || fail "no worst duration: $got"
[[ $(line_of summary: <<<"$got") == "summary: GA: 01/2/003 - Bits: 16 - Data: [010C]" ]] || fail "jitter summary"
expect_error 1 "off 38 periods" decode "$(jitter 1.20)"
flipper_of() { printf 'Filetype: IR signals file\nVersion: 1\nname: a\ntype: raw\nfrequency: 38029\nduty_cycle: 0.33\ndata: %s\n' "$(tr -d '+-' <<<"$1")"; }
expect_error 1 "off 38 periods" decode "$(flipper_of "$(jitter 1.10)")"

# Bad input: a positioned error, exit 1.
bad=(
    "raw|+1000 +1000|value 2"
    "raw|+1000 -99999999|value 2"
    "globalcache|sendir,1:1,1,2000,1,1,38,38|field 4"
    "globalcache|sendir,1:1,1,38000,1,1,38,38,38|field 9"
    "globalcache|sendir,1:1,1,38000,1,1,38,x|field 8"
    "globalcache|sendir,1:1,1,38000|field 5"
    "globalcache|sendir,1:1,1,38000,1,2,38,38|field 6"
    "broadlink|b64:Jg!A|character 7"
    "broadlink|b64:JgAEAA==|byte"
    "broadlink|b64:AAAAAA==|byte 1"
    "broadlink|b64:JgD/AAEB|byte 3"
    "flipper|Filetype: IR signals file${NL}Version: 1${NL}name: a${NL}type: raw${NL}frequency: 0${NL}duty_cycle: 0.33${NL}data: 1000 1000|line 5"
    "flipper|Filetype: IR signals file${NL}Version: 1${NL}name: a${NL}type: raw${NL}data: 1000|line 5"
    "lirc|begin remote${NL}name x${NL}flags RAW_CODES${NL}gap 1000${NL}begin raw_codes${NL}name a${NL}10 x${NL}end raw_codes${NL}end remote|line 7, word 2"
    "lirc|begin remote${NL}name x${NL}flags RAW_CODES${NL}begin raw_codes${NL}name a${NL}10${NL}end raw_codes${NL}end remote|line 4"
    "esphome|- remote_transmitter.transmit_raw:${NL}    carrier_frequency: 38kHz${NL}    code: [1000, 1000]|line 3, value 2"
    "esphome|- remote_transmitter.transmit_raw:${NL}    carrier_frequency: fast${NL}    code: [1000, -1000]|line 2"
    "ucremote|\"key\",\"format\",\"code\"${NL}\"Power\",\"HEX\",\"3;0x4B36D32C;32;0\"|line 2: key \"Power\" has the format \"HEX\""
    "ucremote|\"key\",\"format\",\"code\"${NL}\"a\",\"PRONTO\",\"0000 006D 0001 0000 0026 00G6\"|line 2, word 6"
    "ucremote|\"key\",\"code\"${NL}\"a\",\"0000 006D 0001 0000 0026 0026\"|line 1: expected the header"
    "ucremote|\"key\",\"format\",\"code\"${NL}\"a\",\"PRONTO\"|line 2: 2 fields, expected 3"
    "ucremote|\"key\",\"format\",\"code\"${NL}\"a\",\"PRONTO\",\"0000 006D 0001 0000 0026 0026\"|line 2: frame 1 (lead byte)"
)
for entry in "${bad[@]}"; do
    IFS='|' read -r format text where <<<"$entry"
    # The pipe-separated table keeps NL as the two characters; make them lines.
    text=${text//\$\{NL\}/$NL}
    expect_error 1 "$where" decode --format "$format" "$text"
done
# A code of a format that is well formed but sends no telegram: positioned too.
expect_error 1 "value 1" decode "+200 -200"

# Header problems: encode warns, names the problem, exit 0; other formats cannot be made.
expect_error 0 "frequency word is 0000" encode --header '0000 0000' 1/2/3 1 1
expect_error 0 "the header is empty" encode --header '' 1/2/3 1 1
expect_error 0 "has 3 words" encode --header '0000 006D 0000' 1/2/3 1 1
expect_error 1 "no lirc code" encode --format lirc --header '0000 0000' 1/2/3 1 1
expect_error 2 "--format 'morse'" encode --format morse 1/2/3 1 1
expect_error 1 "50 times" encode --format globalcache --repeat --times 60 1/2/3 1 1
expect_error 1 "1024" encode --format flipper --repeat --times 40 1/2/3 1 1

# --settings on a folder is an error, as a missing file is.
expect_error 2 "cannot read settings file" encode --settings "$work_win" 1/2/3 1 1

# Every write is checked: a full disk is exit code 1.
if ((!wine)); then
    "${cli[@]}" encode 1/2/3 1 1 >/dev/full 2>"$work/stderr"
    [[ $? == 1 ]] && grep -q "cannot write" "$work/stderr" || fail "encode > /dev/full"
    "${cli[@]}" batch --format lirc "$work/rows.csv" >/dev/full 2>"$work/stderr"
    [[ $? == 1 && $(wc -l <"$work/stderr") == 1 ]] || fail "batch > /dev/full: $(cat "$work/stderr")"
    "${cli[@]}" decode "$pronto" >/dev/full 2>/dev/null
    [[ $? == 1 ]] || fail "decode > /dev/full"
fi

run encode --help | grep -q "cannot say \"once\"" || fail "encode --help tells the repeat part"
finish "lumitel-cli formats"
