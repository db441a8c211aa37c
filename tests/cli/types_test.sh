#!/usr/bin/env bash
# lumitel-cli types through the real binary: the dialog's list in UTF-8.
source "$(dirname "$0")/lib.sh"

got=$(run types)
rc=$?
[[ $rc == 0 ]] || fail "types: exit $rc"
codes=$(awk 'NR > 1 {printf "%s ", $1}' <<<"$got")
[[ $codes == '0010 0020 5001 5002 5003 5004 5005 5006 5010 5011 5020 5021 6001 6002 6003 6100 6101 0070 0071 0080 F000 F001 F002 10000 10001 ' ]] ||
    fail "the offered types in the dialog's order: $codes"
expect_lines types "$got" \
    'Code   Bits  Unit     EIS type' \
    '0010      1           0010:Switch' \
    '5001     16  °C       5001:Temperature [°C] 16-Bit' \
    '6003      8  °        6003:Wind direction [°]' \
    '6001      8  %        6001:Luminosity [%]' \
    '0080      0           0080:EIS 8' \
    '10001    16           10001:signed number [16-Bit]'
iconv -f UTF-8 -t UTF-8 <<<"$got" >/dev/null || fail "types: not UTF-8"

got=$(run types --lang de)
expect_lines "types --lang de" "$got" \
    'Code   Bits  Einheit  EIS-Typ' \
    '5004     16  Lux      5004:Lichtintensität [Lux]' \
    '6100      8           6100:Vorzl. Zahl [8-Bit]' \
    '10001    16           10001:Zahl [16-Bit]'
[[ $(wc -l <<<"$got") == 26 ]] || fail "types --lang de: not 25 types"
[[ $(run types --lang en) == "$(run types)" ]] || fail "--lang en is the default"

expect_error 2 '--lang' types --lang fr
expect_error 2 'extra' types extra
run types --help | grep -q -- '--lang' || fail "types --help"

finish "lumitel-cli types"
