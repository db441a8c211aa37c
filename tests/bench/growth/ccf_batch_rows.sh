# ccf batch with one row for every 20th button of the file: the rows and
# the file grow together (4,000 rows into 80,000 buttons at full size).
fixtures=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../cli" && pwd)/ccf_fixtures.py
case_title="ccf batch: rows into a file of 20 buttons a row (rows)"
case_size=4000
case_prepare() {
    python3 "$fixtures" big "$2/in.ccf" $(($1 * 20))
    awk -v rows="$1" 'BEGIN {
        print "button,group_address,type,value"
        for (i = 0; i < rows; i++) {
            k = 20 * i
            printf "D/P%d/B%d,1/%d/%d,1,1\n", int(k / 200), k, i % 8, i % 256
        }
    }' >"$2/rows.csv"
}
case_run() {
    rm -f "$2/out.ccf"
    "${cli[@]}" ccf batch "$2/in.ccf" "$2/out.ccf" "$2/rows.csv" >/dev/null
}
