#!/usr/bin/env bash
# File names with letters of any script, and paths past MAX_PATH: the
# settings file, a batch file read, a picture written, and a CCF file read
# and written anew by ccf set.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/lib.sh"

# winepath cuts long paths; Wine's drive Z: is the root.
path_of() {
    if ((wine)); then printf 'Z:%s\n' "${1//\//\\}"; else printf '%s\n' "$1"; fi
}

python3 "$here/ccf_fixtures.py" "$work" || fail "the CCF fixtures could not be written"
code=$(run encode 1/2/3 5001 20,5)
code_words=$(tr -s ' ' '\n' <<<"$code" | grep . | tr a-f A-F | paste -sd.)

named=$work/"Пример Ελληνικά 漢字 😀"
deep=$named
while (($(printf '%s' "$deep" | wc -m) < 300)); do deep=$deep/"Ещё_уровень_και_άλλο_更深的文件夹"; done
for folder in "$named" "$deep"; do
    mkdir -p "$folder"
    printf '[Settings]\r\nGADual=1\r\n[CODEGEN]\r\nHeader=0100 0071\r\n' >"$folder/LUMITEL.INI"
    out=$(run encode --settings "$(path_of "$folder/LUMITEL.INI")" --summary 1/2/3 10 1)
    [[ $out == "GA: 01/0515 "*"${NL}0100 0071 "* ]] ||
        fail "--settings in $(printf '%s' "$folder" | wc -m) characters: $out ($(cat "$work/stderr"))"

    printf 'group_address,type,value\r\n1/2/3,10,1\r\n' >"$folder/telegrams.csv"
    out=$(run batch "$(path_of "$folder/telegrams.csv")")
    [[ $out == *"GA: 01/2/003"* ]] || fail "batch from a file in $folder: $out"

    run plot -o "$(path_of "$folder/picture.svg")" "$(run encode 1/2/3 10 1)" >/dev/null
    grep -q '<svg' "$folder/picture.svg" 2>/dev/null || fail "plot into $folder"

    # The output is created exclusively: once, and never over itself.
    cp "$work/gray.ccf" "$folder/Пульт 遥控器.ccf"
    run ccf set "$(path_of "$folder/Пульт 遥控器.ccf")" "$(path_of "$folder/Новый 新的.ccf")" \
        --button TV/Main/Power 1/2/3 5001 20,5 >/dev/null ||
        fail "ccf set into $(printf '%s' "$folder" | wc -m) characters: $(cat "$work/stderr")"
    python3 "$here/ccf_check.py" patch "$work/gray.ccf" "$folder/Новый 新的.ccf" \
        "TV/Main/Power=$code_words" || fail "ccf set's file in $folder"
    run ccf set "$(path_of "$folder/Пульт 遥控器.ccf")" "$(path_of "$folder/Новый 新的.ccf")" \
        --button TV/Main/Power 1/0/1 1 1 >/dev/null
    [[ $? == 2 ]] && grep -q "exists already" "$work/stderr" ||
        fail "ccf set over an existing file in $folder: $(cat "$work/stderr")"
    python3 "$here/ccf_check.py" patch "$work/gray.ccf" "$folder/Новый 新的.ccf" \
        "TV/Main/Power=$code_words" || fail "ccf set changed the existing file in $folder"
done
finish "unicode paths"
