# batch into the named forms: every other row names its code as batch
# would name the next row's after a clash ("Light_l5" on line 4, "Light" on
# line 5), so each clash finds both of its first choices taken.
case_title='batch --format lirc|flipper|esphome: names that clash'
case_size=80000

case_prepare() {
    awk -v rows="$1" 'BEGIN {
        print "group_address,type,value,name"
        for (i = 0; i < rows; i++) {
            line = i + 2
            printf "1/%d/%d,10,%d,%s\n", i % 8, i % 256, i % 2, (i % 2 == 0 ? "Light_l" (line + 1) : "Light")
        }
    }' >"$2/rows.csv"
}

case_run() {
    local format
    for format in lirc flipper esphome; do
        "${cli[@]}" batch --format "$format" "$2/rows.csv" >/dev/null
    done
}
