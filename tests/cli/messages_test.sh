#!/usr/bin/env bash
# Every message of every command is one line that shows what it holds:
# input echoed in it (a line break, a terminal's escape sequence, a C1
# control, bytes that are no UTF-8) is written as \xNN, so it can neither
# forge a message line nor reach the terminal as a control.
source "$(dirname "$0")/lib.sh"

python3 "$here/ccf_fixtures.py" "$work" || fail "the fixtures could not be written"
ESC=$'\e'
printf 'group_address,type,value\n1/0/1,"1\n2",1\n' >"$work/type_newline.csv"
printf 'group_address,type,value,variant\n1/0/1,1,1,%s\n' "$ESC]0;title"$'\a' >"$work/variant_osc.csv"
printf 'group_address,type,value\n1/0/1,\xC2\x9B31m,1\n' >"$work/type_c1.csv"
printf 'group_address,type,value\n1/0/1,\xFF,1\n' >"$work/type_byte.csv"
printf 'button,group_address,type,value\nTV/Main/Power,1/0/1,"1\n2",1\n' >"$work/ccf_type_newline.csv"
printf '"Group name";"Address";"DatapointType"\n"Fake\nlumitel-cli ets: line 9, all fine";"1/1/1";""\n"Light";"1/1/2";"DPST-1-1"\n' >"$work/ets_newline.csv"
printf '"Group name";"Address";"DatapointType"\n"%s[31mRed";"1/1/1";""\n"Light";"1/1/2";"DPST-1-1"\n' "$ESC" >"$work/ets_escape.csv"

# case EXIT TEXT ARGS...: expect_error's checks, and no control character
# on stderr.
case_() {
    expect_error "$@"
    LC_ALL=C grep -q '[[:cntrl:]]' "$work/stderr" && fail "a control character on stderr: ${*:3}: $(od -c "$work/stderr" | head -3)"
}
case_ 2 "TYPE '1\\x0A2' is not" encode 1/0/1 $'1\n2' 1
case_ 2 "--format 'raw\\x1B[31m'" encode --format "raw$ESC[31m" 1/0/1 1 1
case_ 1 "line 2: type '1\\x0A2' is not" batch "$work_win/type_newline.csv"
case_ 1 "line 2: variant '\\x1B]0;title\\x07'" batch "$work_win/variant_osc.csv"
case_ 1 "line 2: type '\\xC2\\x9B31m'" batch "$work_win/type_c1.csv"
case_ 1 "line 2: type '\\xFF'" batch "$work_win/type_byte.csv"
case_ 0 "'Fake\\x0Alumitel-cli ets: line 9, all fine': no datapoint type" ets "$work_win/ets_newline.csv"
case_ 0 "'\\x1B[31mRed': no datapoint type" ets "$work_win/ets_escape.csv"
case_ 1 '"00\x1B6" is not four hexadecimal digits' decode "0000 006D 0001 0000 0026 00${ESC}6"
case_ 2 "--format 'x\\x0Ay'" decode --format $'x\ny' 1
case_ 1 '"00\x1B6" is not four hexadecimal digits' plot -o - "0000 006D 0001 0000 0026 00${ESC}6"
case_ 2 "cannot read '$work_win/no\\x0Asuch.ccf'" ccf list "$work_win/no"$'\n'"such.ccf"
lines=2 case_ 1 "line 2: type '1\\x0A2' is not" ccf batch "$work_win/gray.ccf" "$work_win/out.ccf" "$work_win/ccf_type_newline.csv"
case_ 2 "cannot read settings file '$work_win/\\x1B[2J.ini'" encode --settings "$work_win/$ESC[2J.ini" 1/0/1 1 1
# CLI11's own messages: line breaks as blanks.
case_ 2 "--lang: de en" types --lang $'de\nen'

# --help and --version are output too: to a full disk they fail with a word.
if ((!wine)); then
    for args in --help --version "encode --help" "ccf set --help"; do
        # shellcheck disable=SC2086
        "${cli[@]}" $args >/dev/full 2>"$work/stderr"
        rc=$?
        [[ $rc == 1 && $(cat "$work/stderr") == "lumitel-cli: cannot write the output" ]] ||
            fail "$args > /dev/full: exit $rc: $(cat "$work/stderr")"
    done
fi

finish "messages"
