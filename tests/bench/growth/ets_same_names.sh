# ets on a project whose group addresses all have one name: every code's
# name after the first is made unique by a number.
case_title='ets: group addresses with the same name'
case_size=20000

case_prepare() {
    awk -v rows="$1" 'BEGIN {
        print "\"Group name\";\"Address\";\"DatapointType\""
        for (i = 0; i < rows; i++) {
            printf "\"Light\";\"%d/%d/%d\";\"DPST-1-1\"\n", int(i / 2048) % 16, int(i / 256) % 8, i % 256
        }
    }' >"$2/export.csv"
}

case_run() {
    "${cli[@]}" ets "$2/export.csv" >/dev/null
}
