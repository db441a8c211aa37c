#!/usr/bin/env bash
# lumitel-cli encode through the real binary: outputs, exit codes, settings.
source "$(dirname "$0")/lib.sh"

A='0000 006D 0010 0000 0026 0026 0072 0026 0026 0026 004c 0072 0098 0026 00be 0072 0026 0026 0130 0072 017c 0072 0026 0026 0130 0072 004c 0026 0026 0026 0026 0026 0026 0026 0026 03dc '
B='0000 006D 0011 0000 0026 0026 0072 0026 0026 0026 004c 00be 0098 0026 00be 00be 0026 0026 0130 00be 017c 00be 0026 0026 0130 00be 004D 0025 0026 0026 0026 0026 0026 0026 0026 0180 0011 0018 '
C='0000 006D 0000 0012 0072 0026 0026 0026 0026 0026 004c 00be 004c 0026 0026 0026 00be 00be 0026 0050 0100 00BE 017c 00be 0026 012B 002B 00BE 004D 0025 0026 0026 0026 0026 0026 0026 0026 0180 0011 0018 '
D='0000 006D 0014 0000 0026 0026 0026 0026 0026 0026 0026 0026 004c 0072 004c 0026 004c 0026 0098 0072 0026 004c 010a 0072 004c 0026 0026 004c 0098 0072 0072 004c 00be 0072 004c 0026 0026 0026 0026 0026 0026 0026 0026 03dc '

# The four complete codes, from telegrams typed as a user would.
expect 0 "$A$NL" -- encode 1/0/1 0010 1
expect 0 "$B$NL" -- encode --ng 1/0/1 0x0010 1
expect 0 "$C$NL" -- encode --ng --repeat 1/2/3 6100 255
expect 0 "$D$NL" -- encode 2/2/3 10000 6668
expect 0 "GA: 01/0/001 - Bits: 1 - Data: [0001]$NL$A$NL" -- encode --summary 1/0/1 10 1
expect 0 "GA: 01/0001 - Bits: 1 - Data: [0001]$NL$A$NL" -- encode --summary --two-level 1/0/1 10 1

# Texts beginning with '-' and empty texts, after "--".
got=$(run encode --summary -- 0/0/-1 10001 -1 | head -1)
[[ $got == 'GA: 15/7/255 - Bits: 16 - Data: [FFFF]' ]] || fail "negative texts after --: $got"
got=$(run encode --summary -- '' 0010 '' | head -1)
[[ $got == 'GA: 00/0/000 - Bits: 1 - Data: [0000]' ]] || fail "empty texts: $got"

# A type the catalogue lacks behaves as in the program; bit size 0 makes no code.
got=$(run encode --summary 1/2/3 1234 9 | head -1)
[[ $got == 'GA: 01/2/003 - Bits: 1 - Data: [0000]' ]] || fail "unknown type code: $got"
# An unknown code in the EIS 5 range still converts its value, as in the program.
got=$(run encode --summary 1/2/3 5007 20,5 | head -1)
[[ $got == 'GA: 01/2/003 - Bits: 1 - Data: [010C]' ]] || fail "unknown EIS 5 code: $got"
expect 0 "GA: 00/0/000 - Bits: 0 - Data: [0000]$NL$NL" -- encode --summary 0/0/0 0080 1
run encode 0/0/0 80 1 >/dev/null
grep -q 'no value bits' "$work/stderr" || fail "no note on stderr for bit size 0"

# Headers: option, settings file, and the option winning over the file.
tail=${A:10}
expect 0 "0100 0071 $tail$NL" -- encode --header '0100 0071  ' 1/0/1 10 1
expect 0 " $tail$NL" -- encode --header '' 1/0/1 10 1
printf '[Settings]\r\nGADual=1\r\n[CODEGEN]\r\nHeader = "0000 0073" \r\n' >"$work/LUMITEL.INI"
expect 0 "GA: 01/0001 - Bits: 1 - Data: [0001]${NL}0000 0073 $tail$NL" -- \
    encode --summary --settings "$work_win/LUMITEL.INI" 1/0/1 10 1
expect 0 "GA: 01/0001 - Bits: 1 - Data: [0001]${NL}AAAA $tail$NL" -- \
    encode --summary --settings "$work_win/LUMITEL.INI" --header AAAA 1/0/1 10 1
# A bare name is the file in the current folder (on Windows the profile
# calls would look in the Windows folder).
got=$(cd "$work" && run encode --summary --settings LUMITEL.INI 1/0/1 10 1 | head -1)
[[ $got == 'GA: 01/0001 - Bits: 1 - Data: [0001]' ]] || fail "relative settings path: $got"
printf '[settings]\ngadual=0\n[codegen]\nheader=%s\n' "$(printf 'x%.0s' {1..300})" >"$work/long.ini"
got=$(run encode --settings "$work_win/long.ini" 1/0/1 10 1)
[[ ${got%% *} == "$(printf 'x%.0s' {1..254})" ]] || fail "long header not cut at 254: ${#got}"
printf '[Other]\nHeader=9999\n' >"$work/none.ini"
expect 0 "$A$NL" -- encode --settings "$work_win/none.ini" 1/0/1 10 1

# Usage errors: exit 2 and one line on stderr naming the bad argument.
usage() {
    local word=$1
    shift
    expect_error 2 "$word" "$@"
}
usage xyz encode 1/2/3 xyz 1
usage 0x encode 1/2/3 0x 1
usage 100000000 encode 1/2/3 100000000 1
usage -12 encode -- 1/2/3 -12 1
usage missing.ini encode --settings "$work_win/missing.ini" 1/2/3 10 1
usage VALUE encode 1/2/3 10
usage --bogus encode --bogus 1/2/3 10 1
usage subcommand

[[ $(run --version) == "lumitel-cli ${LUMITEL_VERSION:?set by CTest}" ]] || fail "--version"
run encode --help | grep -q -- '--repeat' || fail "encode --help"

# An address beyond the telegram's fields is sent as the dialog sends it,
# and the tool says which address that is.
# typed|two-level|what stderr says (empty: nothing)
while IFS='|' read -r typed two message; do
    options=()
    [[ $two == 1 ]] && options=(--two-level)
    code=$(run encode "${options[@]}" -- "$typed" 1 1)
    rc=$?
    [[ $rc == 0 && -n $code ]] || fail "encode $typed: exit $rc"
    want=
    [[ -n $message ]] && want="lumitel-cli encode: warning: group address '$typed': $message"
    [[ $(cat "$work/stderr") == "$want" ]] || fail "encode $typed: [$(cat "$work/stderr")], not [$want]"
done <<'CASES'
16/2/8|0|main group 16 is beyond 0 to 15; the code sends 00/2/008 instead
31/7/255|0|main group 31 is beyond 0 to 15; the code sends 15/7/255 instead
0/8/0|0|middle group 8 is beyond 0 to 7; the code sends 01/0/000 instead
0/0/256|0|subgroup 256 is beyond 0 to 255; the code sends 00/1/000 instead
0/0/-1|0|subgroup -1 is beyond 0 to 255; the code sends 15/7/255 instead
1/3000|1|subgroup 3000 is beyond 0 to 2047; the code sends 01/0952 instead
16/0|1|main group 16 is beyond 0 to 15; the code sends 00/0000 instead
15/7/255|0|
1/2047|1|
1a/2b/3c|0|
5|0|
CASES

finish "lumitel-cli encode"
