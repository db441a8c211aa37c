# ccf set of one button in a file of many buttons without aliases.
fixtures=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../cli" && pwd)/ccf_fixtures.py
case_title="ccf set: one button of a large file (buttons)"
case_size=44000
case_prepare() { python3 "$fixtures" big "$2/in.ccf" "$1"; }
case_run() {
    rm -f "$2/out.ccf"
    "${cli[@]}" ccf set "$2/in.ccf" "$2/out.ccf" --button "D/P$((($1 - 1) / 200))/B$(($1 - 1))" \
        1/2/3 5001 20,5 >/dev/null
}
