# ets on an XML export with one element of very many attributes, each
# checked against the element's others.
case_title='ets: an XML element with very many attributes'
case_size=100000

case_prepare() {
    awk -v count="$1" 'BEGIN {
        print "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        print "<GroupAddress-Export xmlns=\"http://knx.org/xml/ga-export/01\">"
        printf "  <GroupAddress Name=\"Light\" Address=\"1/1/1\" DPTs=\"DPST-1-1\""
        for (i = 0; i < count; i++) printf " a%d=\"\"", i
        print " />"
        print "</GroupAddress-Export>"
    }' >"$2/export.xml"
}

case_run() {
    "${cli[@]}" ets "$2/export.xml" >/dev/null
}
