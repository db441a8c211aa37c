# ccf set --follow-alias at the head of one long chain of aliases: every
# button of the file changes with it, and every one is checked.
fixtures=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../cli" && pwd)/ccf_fixtures.py
case_title="ccf set: the head of an alias chain (buttons)"
case_size=8000
case_prepare() { python3 "$fixtures" big "$2/in.ccf" "$1" chain; }
case_run() {
    rm -f "$2/out.ccf"
    "${cli[@]}" ccf set --follow-alias "$2/in.ccf" "$2/out.ccf" --button D/P0/B0 1/0/1 1 1 >/dev/null
}
