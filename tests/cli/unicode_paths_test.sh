#!/usr/bin/env bash
# File names with letters of any script, and paths past MAX_PATH: the
# settings file, a batch file read and a picture written.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/lib.sh"

# winepath cuts long paths; Wine's drive Z: is the root.
path_of() {
    if ((wine)); then printf 'Z:%s\n' "${1//\//\\}"; else printf '%s\n' "$1"; fi
}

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
done
finish "unicode paths"
