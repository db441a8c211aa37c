#!/usr/bin/env bash
# lumitel-cli ets through the real binary: the same small house exported in
# every layout and encoding gives the same rows; filters, values, the type
# table; bad files stop with the line or element and write nothing.
source "$(dirname "$0")/lib.sh"

fixtures=$here/ets
values=(--values 5.001=0,100 --values 9.001=21)

# The rows every export of the house gives: name, type, value, summary.
want_rows='name,type,value,summary
Ceiling light off,0010,0,GA: 01/1/001 - Bits: 1 - Data: [0000]
Ceiling light on,0010,1,GA: 01/1/001 - Bits: 1 - Data: [0001]
Ceiling light dimmer 0,6001,0,GA: 01/1/002 - Bits: 8 - Data: [0000]
Ceiling light dimmer 100,6001,100,GA: 01/1/002 - Bits: 8 - Data: [00FF]
Blinds up,0010,0,GA: 01/1/003 - Bits: 1 - Data: [0000]
Blinds down,0010,1,GA: 01/1/003 - Bits: 1 - Data: [0001]
Worktop light left off,0010,0,GA: 01/2/001 - Bits: 1 - Data: [0000]
Worktop light left on,0010,1,GA: 01/2/001 - Bits: 1 - Data: [0001]
Temperature 21,5001,21,GA: 01/2/002 - Bits: 16 - Data: [1A0C]
Ceiling light off 2,0010,0,GA: 01/2/004 - Bits: 1 - Data: [0000]
Ceiling light on 2,0010,1,GA: 01/2/004 - Bits: 1 - Data: [0001]
Außenlicht off,0010,0,GA: 01/2/005 - Bits: 1 - Data: [0000]
Außenlicht on,0010,1,GA: 01/2/005 - Bits: 1 - Data: [0001]
All off 0,0010,0,GA: 02/0/001 - Bits: 1 - Data: [0000]
All off 1,0010,1,GA: 02/0/001 - Bits: 1 - Data: [0001]'
# What is skipped, and why, after the line and address.
want_skips="'Status \"window\"': no datapoint type; skipped
'Scene': no values given for DPT 17.001 (--values 17.001=LIST); skipped
'Clock': no EIS type of the list sends DPT 10.001; skipped"

# check_export FILE WHAT: the house's rows and skips from FILE.
check_export() {
    local file=$1 what=$2 got rc
    got=$(run ets "${values[@]}" "$(winpath "$file")" | tr -d '\r' | cut -d, -f1,3,4,5)
    rc=${PIPESTATUS[0]}
    [[ $rc == 0 ]] || fail "$what: exit $rc: $(cat "$work/stderr")"
    [[ $got == "$want_rows" ]] || fail "$what rows:$NL got: [$got]${NL}want: [$want_rows]"
    local skips
    skips=$(sed 's/^lumitel-cli ets: line [0-9]*, [0-9/]* //' "$work/stderr")
    [[ $skips == "$want_skips" ]] || fail "$what skips:$NL got: [$skips]${NL}want: [$want_skips]"
}

# Every layout as ETS writes it.
check_export "$fixtures/layout_1_1.csv" "1/1, UTF-8 with BOM, semicolons"
check_export "$fixtures/layout_3_1.csv" "3/1, Windows-1252, commas"
check_export "$fixtures/layout_3_3.csv" "3/3, UTF-16LE, tabs"
check_export "$fixtures/project_3level.xml" "XML, three levels"
check_export "$fixtures/project_2level.xml" "XML, two levels, UTF-16BE"
check_export "$fixtures/project_free.xml" "XML, free levels"

# The 1/1 export in every other encoding and with LF line ends.
body=$(tail -c +4 "$fixtures/layout_1_1.csv")
printf '%s' "$body" >"$work/utf8.csv"
printf '%s' "$body" | tr -d '\r' >"$work/lf.csv"
printf '%s' "$body" | iconv -f UTF-8 -t WINDOWS-1252 >"$work/cp1252.csv"
{ printf '\xFF\xFE'; printf '%s' "$body" | iconv -f UTF-8 -t UTF-16LE; } >"$work/utf16le.csv"
{ printf '\xFE\xFF'; printf '%s' "$body" | iconv -f UTF-8 -t UTF-16BE; } >"$work/utf16be.csv"
{ printf '\xEF\xBB\xBF'; printf '%s' "$body" | tr ';' '\t'; } >"$work/tabs.csv"
for encoding in utf8 lf cp1252 utf16le utf16be tabs; do
    check_export "$work/$encoding.csv" "1/1 as $encoding"
done

# The codes are batch's, with batch's options: the same as encode makes.
code() { run encode "$@" | sed 's/ $//'; }
got=$(run ets --ng --repeat "${values[@]}" "$(winpath "$fixtures/layout_1_1.csv")" | tr -d '\r' |
    grep '^Temperature 21,')
want="Temperature 21,1/2/2,5001,21,GA: 01/2/002 - Bits: 16 - Data: [1A0C],$(code --ng --repeat 1/2/2 5001 21) "
[[ $got == "$want" ]] || fail "code:$NL got: [$got]${NL}want: [$want]"
run_raw ets "${values[@]}" "$(winpath "$fixtures/project_3level.xml")" >"$work/out.csv"
[[ $(head -1 "$work/out.csv") == $'name,group_address,type,value,summary,code\r' ]] ||
    fail "CSV header and CR LF: $(head -1 "$work/out.csv" | od -c)"
[[ $(grep -c $'\r$' "$work/out.csv") == 16 ]] || fail "CR LF on every line: $(od -c "$work/out.csv" | tail -3)"

# Named formats: one document, the names valid for it and unique there.
run ets --format flipper "${values[@]}" "$(winpath "$fixtures/layout_1_1.csv")" >"$work/house.ir"
names=$(awk '$1 == "name:" {print $2}' "$work/house.ir" | paste -sd'|')
want='Ceiling_light_off|Ceiling_light_on|Ceiling_light_dimmer_0|Ceiling_light_dimmer_100|Blinds_up|Blinds_down|Worktop_light_left_off|Worktop_light_left_on|Temperature_21|Ceiling_light_off_2|Ceiling_light_on_2|Aussenlicht_off|Aussenlicht_on|All_off_0|All_off_1'
[[ $names == "$want" ]] || fail "flipper names:$NL got: [$names]${NL}want: [$want]"
head -2 "$work/house.ir" | grep -qx 'Version: 1' || fail "flipper header: $(head -2 "$work/house.ir")"
# A codeset for the remote's Bulk Import: keys named as in the other named forms.
run_raw ets --format ucremote "${values[@]}" "$(winpath "$fixtures/layout_1_1.csv")" >"$work/house.ucremote"
keys=$(python3 -c 'import csv, sys; rows = list(csv.reader(open(sys.argv[1], newline="")))
assert rows[0] == ["key", "format", "code"] and all(r[1] == "PRONTO" for r in rows[1:])
print("|".join(r[0] for r in rows[1:]))' "$work/house.ucremote")
[[ $keys == "$names" ]] || fail "ucremote keys:$NL got: [$keys]${NL}want: [$names]"
valid=$(run decode --json <"$work/house.ucremote" | grep -c '"valid":true')
[[ $valid == 15 ]] || fail "ucremote codeset: $valid of 15 codes read back"
if ((!wine)); then
    run ets --format lirc "${values[@]}" "$(winpath "$fixtures/project_3level.xml")" >"$work/house.lirc"
    [[ $(grep -c '^ *name ' "$work/house.lirc") == 16 ]] || fail "lircd.conf: $(grep -c '^ *name ' "$work/house.lirc") names"
    # lirc's own parser reads it: irsimsend sends every code of the remote.
    plugins=$(dirname "$(dpkg -L lirc | grep -m1 '/lirc/plugins/file.so')")
    (cd "$work" && rm -f simsend.out && irsimsend -U "$plugins" house.lirc >/dev/null 2>&1)
    [[ $(grep -c pulse "$work/simsend.out" 2>/dev/null) -gt 200 ]] || fail "irsimsend could not read the house's lircd.conf"
fi

# rows ARGS...: the names the command makes with these arguments.
rows() { run ets "$@" | tr -d '\r' | tail -n +2 | cut -d, -f1 | paste -sd'|'; }
house=$(winpath "$fixtures/layout_3_1.csv")
while IFS='#' read -r args want; do
    read -ra argv <<<"$args"
    got=$(rows "${argv[@]}" "$house")
    [[ $got == "$want" ]] || fail "ets $args:$NL got: [$got]${NL}want: [$want]"
done <<'EOF'
--match kitchen --values 9.001=21#Worktop light left off|Worktop light left on|Temperature 21|Ceiling light off|Ceiling light on|Außenlicht off|Außenlicht on
--match BLINDS#Blinds up|Blinds down
--match light --match blinds --range 1/1#Ceiling light off|Ceiling light on|Blinds up|Blinds down
--range 2#All off 0|All off 1
--range 1/1/3 --range 2/0/1#Blinds up|Blinds down|All off 0|All off 1
--range 1/2 --values 9=19.5,-3 --match temp#Temperature 19.5|Temperature -3
--range 1/1 --values 1.008=1 --values 5=7#Ceiling light off|Ceiling light on|Ceiling light dimmer 7|Blinds down
--range 1/1/2 --values 5.001=25,25#Ceiling light dimmer 25|Ceiling light dimmer 25 2
--range 2 --values 17.001=0,63#All off 0|All off 1|Scene 0|Scene 63
EOF

# The table of datapoint types.
run ets --types >"$work/types"
rc=$?
[[ $rc == 0 ]] || fail "--types: exit $rc"
for line in '1.001  0010:Switch *Switch *off, on' '1.007  0010:Switch *Step *decrease, increase' \
    '1.008  0010:Switch *Up/Down *up, down' '3.007  0020:Dim value' '5.001  6001:Luminosity' \
    '7.001  10000:unsigned number' '8.001  10001:signed number' '9.001  5001:Temperature' \
    '9.004  5004:Light intensity' '9.\*    5001:' '5.\*    6100:'; do
    tr -d '\r' <"$work/types" | grep -q -- "^$line" || fail "--types lacks '$line'"
done
tr -d '\r' <"$work/types" | grep -qE '^[0-9.*]+ +007[01]:' && fail "--types maps to 0070 or 0071"

# Bad files: exit 1, one line naming the place, nothing on stdout.
# bad NAME TEXT: the file $work/NAME must fail with TEXT.
bad() {
    local got rc
    got=$(run ets --values 9.001=21 "$work_win/$1")
    rc=$?
    [[ $rc == 1 && -z $got ]] || fail "$1: exit $rc, output [$got]"
    [[ $(wc -l <"$work/stderr") == 1 ]] || fail "$1: not one line: $(cat "$work/stderr")"
    grep -qF -- "$2" "$work/stderr" || fail "$1: stderr lacks '$2': $(cat "$work/stderr")"
}
head='"Group name";"Address";"Central";"Unfiltered";"Description";"DatapointType";"Security"'
printf '"Name";"Addr";"Type"\r\n"x";"1/1/1";"DPST-1-1"\r\n' >"$work/layout.csv"
bad layout.csv "line 1: unknown column layout ('Name', 'Addr', 'Type'); expected the header of an ETS group address export: Group name;Address;"
printf '%s\r\n"Light";"1/1/1";"";"";"";"DPST-1-1";"Auto"\r\n"Fan";"1/1/2";"";"DPST-1-1"\r\n' "$head" >"$work/width.csv"
bad width.csv "line 3: 4 fields, the header has 7"
printf '%s\r\n"Light";"1/1/1";"";"";"";"DPST-1-1";"Auto"\r\n"Fan;"1/1/2";"";"";"";"DPST-1-1";"Auto"\r\n' "$head" >"$work/quote.csv"
bad quote.csv "line 3: text after the closing quote of a field"
printf '%s\r\n"Light";"1/1/1";"";"";"";"DPST-1-1";"Auto"\r\n"Fan";"1/1/2";"";"";"two\r\nlines";"DPST-1-1";"Auto\r\n' "$head" >"$work/open.csv"
bad open.csv "line 4: a quoted field opens here and never closes"
printf '%s\r\n"Light";"1/8/1";"";"";"";"DPST-1-1";"Auto"\r\n' "$head" >"$work/address.csv"
bad address.csv "line 2: Address '1/8/1' is not a group address"
printf '\r\n\r\n' >"$work/empty.csv"
bad empty.csv "the file is empty"
printf '\xEF\xBB\xBF%s\r\n"Licht \xFC";"1/1/1";"";"";"";"DPST-1-1";"Auto"\r\n' "$head" >"$work/utf8bad.csv"
bad utf8bad.csv "is not valid UTF-8"
printf '\xFF\xFE"\x00x' >"$work/odd.csv"
bad odd.csv "odd number of bytes"
xml() { printf '<?xml version="1.0" encoding="utf-8"?>\r\n<GroupAddress-Export>\r\n%s\r\n</GroupAddress-Export>\r\n' "$1"; }
xml '<GroupRange Name="A"><GroupAddress Name="L" Address="1/1/1" DPTs="DPST-1-1"></GroupRange>' >"$work/nesting.xml"
bad nesting.xml "malformed XML: line 3, column 77: </GroupRange> closes <GroupAddress> of line 3"
xml '<GroupAddress Name="L &nbsp;" Address="1/1/1"/>' >"$work/entity.xml"
bad entity.xml "malformed XML: line 3, column 23: the entity &nbsp; is not one of XML's five"
xml '<GroupAddress Name="L" Address="1/1/1"/>' | head -c 90 >"$work/cut.xml"
bad cut.xml "malformed XML: line 3"
xml '<GroupAddress Name="L" DPTs="DPST-1-1"/>' >"$work/noaddress.xml"
bad noaddress.xml 'line 3: <GroupAddress Name="L">: no Address attribute'
xml '<GroupAddress Name="L" Address="65536"/>' >"$work/number.xml"
bad number.xml "line 3: <GroupAddress Name=\"L\">: Address '65536' is not a group address"
xml '<Device Name="D"/>' >"$work/element.xml"
bad element.xml 'line 3: <Device Name="D">: an element that a group address export does not have here'
printf '<?xml version="1.0"?>\r\n<KNX/>\r\n' >"$work/root.xml"
bad root.xml "line 2: <KNX>: the root element of a group address export is <GroupAddress-Export>"
xml '<!DOCTYPE x>' >"$work/doctype.xml"
bad doctype.xml "line 3, column 1: markup declarations"
xml '<GroupAddress Name="L" Address="1/1/1"/>' | sed 's/<GroupAddress-Export>/<GroupAddress-Export><GroupAddress-Export>/' >"$work/unclosed.xml"
bad unclosed.xml "the document ends inside <GroupAddress-Export> of line 2"

# Nothing left to make codes of is an error too.
got=$(run ets --match cellar "$(winpath "$fixtures/layout_1_1.csv")")
rc=$?
[[ $rc == 1 && -z $got ]] || fail "no rows: exit $rc, output [$got]"
grep -qF "gives a code (of 11 read)" "$work/stderr" || fail "no rows: $(cat "$work/stderr")"

# Usage errors: exit 2.
file11=$(winpath "$fixtures/layout_1_1.csv")
expect_error 2 "--values '9.001': expected DPT=LIST" ets --values 9.001 "$file11"
expect_error 2 "--values 9.001: '2x' is not a number" ets --values 9.001=20,2x "$file11"
expect_error 2 "--values 5.001: '12.5' is not a whole number" ets --values 5.001=12.5 "$file11"
expect_error 2 "--values 1.001: '2' is not 0 or 1" ets --values 1.001=2 "$file11"
expect_error 2 "--values 10.001: no EIS type of the list sends DPT 10.001" ets --values 10.001=1 "$file11"
expect_error 2 "--values 9.001 is given twice" ets --values 9.001=1 --values DPST-9-1=2 "$file11"
expect_error 2 "--range '1/8': expected a main group" ets --range 1/8 "$file11"
expect_error 2 "FILE is required" ets
expect_error 2 "cannot read" ets "$work_win/missing.csv"
expect_error 2 "missing.ini" ets --settings "$work_win/missing.ini" "$file11"
run ets --help | grep -q -- '--values' || fail "ets --help"

# A value beyond its datapoint type would send another one (-5 % as 100 %,
# 70000 as 4464, -129 as +127): a usage error naming value and range.
while IFS='|' read -r option text; do
    expect_error 2 "$text" ets --values "$option" "$file11"
done <<'CASES'
5.001=-5|--values 5.001: '-5' is outside the type's range, 0 to 100
7=70000|--values 7.*: '70000' is outside the type's range, 0 to 65535
6=-129|--values 6.*: '-129' is outside the type's range, -128 to 127
9.001=21,-300|--values 9.001: '-300' is outside the type's range, -273 to 670760.96
CASES

# Main groups 16 to 31 are a project's, not an IR telegram's (20/1/1 would
# be sent as 4/1/1): skipped with the reason, the rest made.
printf '"Group name";"Address";"DatapointType"\n"Hall";"20/1/1";"DPST-1-1"\n"Porch";"15/1/1";"DPST-1-1"\n' >"$work/high.csv"
got=$(run ets "$work_win/high.csv")
rc=$?
[[ $rc == 0 && $(grep -c '^Porch' <<<"$got") == 2 && $(grep -c '^Hall' <<<"$got") == 0 ]] ||
    fail "main group 20: exit $rc: $got"
[[ $(cat "$work/stderr") == "lumitel-cli ets: line 2, 20/1/1 'Hall': main group 20 is beyond what an IR telegram carries (0 to 15); skipped" ]] ||
    fail "main group 20: $(cat "$work/stderr")"

# Input without end is refused at a generous limit, with a word.
expect_error 1 "is larger than 256 MiB; not read" ets "$(winpath /dev/zero)"

finish "lumitel-cli ets"
