#!/usr/bin/env bash
# lumitel-cli batch through the real binary: CSV in and out, per-row
# variant and repetition, bad rows reported by line and skipped.
source "$(dirname "$0")/lib.sh"

CR=$'\r'
code() { run encode "$@" | sed 's/ $//'; }  # encode's code, for comparing
temp=$(code 1/2/3 5001 20,5)
temp_ng_repeat=$(code --ng --repeat 1/2/3 5001 20,5)
switch=$(code 1/0/1 0010 1)
switch_ng=$(code --ng 1/0/1 0010 1)

# Quoted values keep their commas; CR LF out; every code as encode makes it.
printf 'group_address,type,value\n1/2/3,5001,"20,5"\n1/0/1,0010,1\n' >"$work/in.csv"
run_raw batch "$work_win/in.csv" >"$work/out.csv"
rc=$?
[[ $rc == 0 ]] || fail "batch: exit $rc: $(cat "$work/stderr")"
printf '%s\r\n' 'group_address,type,value,summary,code' \
    "1/2/3,5001,\"20,5\",GA: 01/2/003 - Bits: 16 - Data: [010C],$temp " \
    "1/0/1,0010,1,GA: 01/0/001 - Bits: 1 - Data: [0001],$switch " >"$work/want.csv"
cmp -s "$work/out.csv" "$work/want.csv" || fail "batch output:$NL$(od -c "$work/out.csv" | head -20)"

# The options apply to every row; the variant and repeat columns override them.
cat >"$work/rows.csv" <<EOF
group_address,type,value,variant,repeat,note
1/2/3,5001,"20,5",,,keeps the options
1/2/3,5001,"20,5",standard,0,"says ""Standard"", once"
1/0/1,10,1,NG,,NG in any case
1/0/1,10,1,ng,1,"two
lines"
EOF
got=$(run batch --ng --repeat "$work_win/rows.csv")
rc=$?
[[ $rc == 0 ]] || fail "batch with columns: exit $rc: $(cat "$work/stderr")"
want="group_address,type,value,variant,repeat,note,summary,code
1/2/3,5001,\"20,5\",,,keeps the options,GA: 01/2/003 - Bits: 16 - Data: [010C],$temp_ng_repeat 
1/2/3,5001,\"20,5\",standard,0,\"says \"\"Standard\"\", once\",GA: 01/2/003 - Bits: 16 - Data: [010C],$temp 
1/0/1,10,1,NG,,NG in any case,GA: 01/0/001 - Bits: 1 - Data: [0001],$(code --ng --repeat 1/0/1 10 1) 
1/0/1,10,1,ng,1,\"two
lines\",GA: 01/0/001 - Bits: 1 - Data: [0001],$(code --ng --repeat 1/0/1 10 1) "
((wine)) || want=$(sed 's/$/\r/' <<<"$want" | sed '5s/\r$//')  # the quoted line break stays LF
[[ $got == "${want}" ]] || fail "batch columns:$NL got: [$got]${NL}want: [$want]"

# Bad rows: reported with their line, skipped, the rest written, exit 1.
printf '%s\n' 'group_address,type,value,variant,repeat' \
    '1/0/1,10,1,,' \
    '1/0/1,xyz,1,,' \
    '1/0/1,10,1' \
    '1/0/1,"10"x,1,,' >"$work/bad.csv"
printf '%s\r\n' '1/0/1,10,"multi' 'line",ng,' '1/0/1,10,1,fast,' '1/0/1,10,1,,2' \
    '1/0/1,10,1"x",,' '1/0/1,0x10,1,,' ' 1/0/1 , 10 ,1, ng ,1' '1/0/1,123456789,1,,' >>"$work/bad.csv"
# An open quote loses no later row.
printf '"open quote,10,1,,\n1/0/1,10,1,,\n' >>"$work/bad.csv"
run batch "$work_win/bad.csv" >"$work/good.csv"
rc=$?
[[ $rc == 1 ]] || fail "bad rows: exit $rc, not 1"
cat >"$work/want_errors" <<'EOF'
lumitel-cli batch: line 3: type 'xyz' is not a hexadecimal type code of at most 32 bits; row skipped
lumitel-cli batch: line 4: 3 fields, expected 5 as in the header; row skipped
lumitel-cli batch: line 5: text after the closing quote of a field; row skipped
lumitel-cli batch: line 8: variant 'fast'; expected standard, ng or nothing; row skipped
lumitel-cli batch: line 9: repeat '2'; expected 0, 1 or nothing; row skipped
lumitel-cli batch: line 10: a quote inside a field that does not begin with one; row skipped
lumitel-cli batch: line 13: type '123456789' is not a hexadecimal type code of at most 32 bits; row skipped
lumitel-cli batch: line 14: a quoted field opened in line 14 is not closed by the end of the input; read on from line 15; row skipped
EOF
diff "$work/want_errors" "$work/stderr" >"$work/diff" || fail "bad row reports:$NL$(cat "$work/diff")"
summary='GA: 01/0/001 - Bits: 1 - Data: [0001]'
cat >"$work/want_good" <<EOF
group_address,type,value,variant,repeat,summary,code
1/0/1,10,1,,,$summary,$switch 
1/0/1,10,"multi
line",ng,,GA: 01/0/001 - Bits: 1 - Data: [0000],$(code --ng 1/0/1 10 0) 
1/0/1,0x10,1,,,$summary,$switch 
 1/0/1 , 10 ,1, ng ,1,$summary,$(code --ng --repeat 1/0/1 10 1) 
1/0/1,10,1,,,$summary,$switch 
EOF
tr -d '\r' <"$work/good.csv" | diff "$work/want_good" - >"$work/diff" ||
    fail "rows kept:$NL$(cat "$work/diff")"

# Header problems stop the run: exit 1, nothing written.
for header in 'address,type,value' 'group_address,type,value,type' 'group_address,type,value,code' ''; do
    printf '%s\n1/2/3,10,1\n' "$header" >"$work/head.csv"
    [[ -z $header ]] && : >"$work/head.csv"
    got=$(run batch "$work_win/head.csv")
    rc=$?
    [[ $rc == 1 && -z $got ]] || fail "header '$header': exit $rc, output [$got]"
    [[ $(wc -l <"$work/stderr") == 1 ]] || fail "header '$header': $(cat "$work/stderr")"
done
grep -qF "the input is empty" "$work/stderr" || fail "empty input: $(cat "$work/stderr")"

# Standard input, LF or CR LF, a BOM, blank lines and type 0080.
got=$(printf '\xEF\xBB\xBFgroup_address,type,value\r\n\r\n1/0/1,0010,1\r\n0/0/0,0080,1\r\n' |
    run batch --ng -)
rc=$?
[[ $rc == 0 ]] || fail "stdin: exit $rc: $(cat "$work/stderr")"
want="group_address,type,value,summary,code
1/0/1,0010,1,GA: 01/0/001 - Bits: 1 - Data: [0001],$switch_ng 
0/0/0,0080,1,GA: 00/0/000 - Bits: 0 - Data: [0000],"
((wine)) || want=$(sed 's/$/\r/' <<<"$want")
[[ $got == "$want" ]] || fail "stdin:$NL got: [$got]${NL}want: [$want]"
grep -qF 'line 4: type 0080 has no value bits; no code' "$work/stderr" || fail "0080 note"

# Settings file and options as for encode.
printf '[Settings]\r\nGADual=1\r\n[CODEGEN]\r\nHeader=0000 0073\r\n' >"$work/LUMITEL.INI"
got=$(run batch --settings "$work_win/LUMITEL.INI" "$work_win/in.csv" | tail -1)
[[ $got == "1/0/1,0010,1,GA: 01/0001 - Bits: 1 - Data: [0001],0000 0073 ${switch:10} "* ]] ||
    fail "settings: $got"

expect_error 2 "cannot read" batch "$work_win/missing.csv"
expect_error 2 "missing.ini" batch --settings "$work_win/missing.ini" "$work_win/in.csv"
expect_error 2 "FILE" batch
run batch --help | grep -q -- 'variant' || fail "batch --help"

# A field past 64 KiB makes a bad row, named by its line; the rows after
# it are still read. Any line end streams the same rows.
# name|line end|what goes in line 3
while IFS='|' read -r name end third; do
    {
        printf 'group_address,type,value%b1/0/1,10,1%b' "$end" "$end"
        case $third in
            long) head -c 70000 /dev/zero | tr '\0' x ;;
            quoted) printf '"'; head -c 70000 /dev/zero | tr '\0' x; printf '"' ;;
            *) printf '%s' "$third" ;;
        esac
        printf ',10,1%b1/0/2,10,0%b' "$end" "$end"
    } >"$work/$name.csv"
    run_raw batch "$work_win/$name.csv" >"$work/$name.out"
    rc=$?
    rows=$(tr '\r' '\n' <"$work/$name.out" | grep -c '^1/0/')
    case $third in
        long | quoted)
            [[ $rc == 1 && $rows == 2 ]] || fail "$name: exit $rc, $rows rows of 2"
            grep -qxF "lumitel-cli batch: line 3: $([[ $third == long ]] && echo 'field 1 holds' ||
                echo 'a quoted field opened in line 3 holds') more than 65536 bytes$([[ $third == quoted ]] &&
                echo '; read on from line 4'); row skipped" "$work/stderr" || fail "$name: $(cat "$work/stderr")"
            ;;
        *) [[ $rc == 0 && $rows == 3 ]] || fail "$name: exit $rc, $rows rows of 3: $(cat "$work/stderr")" ;;
    esac
done <<'CASES'
long_lf|\n|long
long_cr|\r|long
quoted_crlf|\r\n|quoted
short_cr|\r|1/0/3
short_crlf|\r\n|1/0/3
CASES
if ((!wine)) && [[ -z ${LUMITEL_SANITIZED:-} ]]; then
    # As it was seen: a field of 150 MB from a pipe, under a memory limit,
    # ended the output after the first row without a word. (Wine, and the
    # sanitizers' shadow memory, need more address space than such a limit
    # leaves.)
    got=$( (
        ulimit -v 200000
        { printf 'group_address,type,value\n1/0/1,10,1\n'; head -c 150000000 /dev/zero | tr '\0' x
          printf ',10,1\n1/0/2,10,0\n'; } | "${cli[@]}" batch - 2>"$work/stderr"
        echo "#$?"
    ))
    [[ ${got##*#} == 1 && $(grep -c '^1/0/' <<<"$got") == 2 ]] ||
        fail "150 MB field under a memory limit: exit ${got##*#}, output [${got:0:200}]"
    [[ $(cat "$work/stderr") == "lumitel-cli batch: line 3: field 1 holds more than 65536 bytes; row skipped" ]] ||
        fail "150 MB field: $(cat "$work/stderr")"
fi
# An address beyond the telegram's fields: its code as encode makes it,
# and a word on which address it sends.
printf 'group_address,type,value\n20/1/1,10,1\n1/0/1,10,1\n' >"$work/high.csv"
high=$(code 20/1/1 10 1)
got=$(run batch "$work_win/high.csv")
rc=$?
[[ $rc == 0 && $(sed -n 2p <<<"$got" | tr -d '\r') == "20/1/1,10,1,GA: 04/1/001 - Bits: 1 - Data: [0001],$high " ]] ||
    fail "main group 20: exit $rc: $got"
[[ $(cat "$work/stderr") == "lumitel-cli batch: line 2: warning: group address '20/1/1': main group 20 is beyond 0 to 15; the code sends 04/1/001 instead" ]] ||
    fail "main group 20: $(cat "$work/stderr")"

# A folder cannot be read, and that is all there is to say.
mkdir "$work/folder.csv"
expect_error 2 "cannot read" batch "$work_win/folder.csv"

finish "lumitel-cli batch"
