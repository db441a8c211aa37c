#!/usr/bin/env bash
# The compiled help files as a reader sees them: the topics each must hold,
# the EIS types page with one row per offered type, the datapoint types page
# with the rows of the table that lumitel-cli ets --types prints, and every
# link inside resolving to a file of the same .chm.
#
# Usage: chm_test.sh Lumitel-de.chm Lumitel-en.chm -- LUMITEL-CLI-COMMAND...
set -uo pipefail
chms=()
while (($#)) && [[ $1 != -- ]]; do chms+=("$1"); shift; done
shift
cli=("$@")
((${#chms[@]} && ${#cli[@]})) || { echo "usage: $0 CHM... -- LUMITEL-CLI-COMMAND..."; exit 2; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
topics="index.htm dialog.htm project.htm eis_types.htm datapoint_types.htm placement.htm settings.htm cli.htm toc.hhc"
# The datapoint types in the table's order, as the tool prints them.
dpts=$("${cli[@]}" ets --types | tr -d '\r' | tail -n +2 | cut -d' ' -f1)
(($(wc -l <<<"$dpts") > 50)) || fail "ets --types printed only: $dpts"

for chm in "${chms[@]}"; do
    name=$(basename "$chm")
    listing=$(chmls -n list "$chm" 2>/dev/null) || { fail "$name: chmls cannot read it"; continue; }
    for topic in $topics; do
        grep -qx "/$topic" <<<"$listing" || fail "$name lacks $topic"
    done
    out=$work/${name%.chm}
    mkdir -p "$out"
    chmls extractall "$chm" "$out" >/dev/null 2>&1
    # The list of the dialog: 25 types, the first and the temperature.
    rows=$(grep -c '^<tr><td>[0-9A-F]\{4\}' "$out/eis_types.htm")
    ((rows == 25)) || fail "$name: $rows rows of EIS types, not 25"
    grep -q '<td>5001:Temperatur\(e\)\? \[°C\] 16-Bit</td>' "$out/eis_types.htm" \
        || fail "$name: no 5001 row with its °C"
    # Every row of the table, in its order, and pairs checked by hand.
    page=$out/datapoint_types.htm
    [[ $(sed -n 's|^<tr><td>\([0-9]*\.[0-9*]*\)</td>.*|\1|p' "$page") == "$dpts" ]] ||
        fail "$name: the datapoint types page's rows are not those of ets --types"
    grep -q '^<tr><td>1\.008</td><td>0010:[^<]*</td><td>Up/Down</td><td>up, down</td></tr>$' "$page" ||
        fail "$name: no 1.008 row to 0010 with up, down"
    grep -q '^<tr><td>9\.001</td><td>5001:Temperatur\(e\)\? \[°C\] 16-Bit</td><td>Temperature \[°C\]</td><td><code>--values</code>: EIS' "$page" ||
        fail "$name: no 9.001 row to 5001 with its range"
    grep -q '^<tr><td>5\.001</td><td>6001:' "$page" || fail "$name: no 5.001 row to 6001"
    grep -q '^<tr><td>9\.\*</td><td>5001:.*(DPT-9 ' "$page" || fail "$name: no row for DPT-9 alone"
    grep -q 'href="datapoint_types.htm"' "$out/cli.htm" "$out/index.htm" ||
        fail "$name: neither cli.htm nor index.htm links the datapoint types"
    for from in cli.htm index.htm toc.hhc; do
        grep -q '"datapoint_types.htm"' "$out/$from" || fail "$name: $from does not link the datapoint types"
    done
    # The cli page names every subcommand, format and ets filter.
    for word in encode decode batch ets types plot ccf raw lirc globalcache broadlink flipper esphome ucremote \
        --values --match --range; do
        grep -qF -- "<code>$word" "$out/cli.htm" || fail "$name: cli.htm does not name $word"
    done
    # Links: every href and the table of contents' Local values.
    links=0
    while IFS=$'\t' read -r page target; do
        links=$((links + 1))
        target=${target%%#*}
        [[ -f $out/$target ]] || fail "$name: $page links to $target, which it lacks"
    done < <(cd "$out" && grep -oE 'href="[^"]+"|name="Local" value="[^"]+"' *.htm toc.hhc |
        sed -E 's/^([^:]+):.*"([^"]+)"$/\1\t\2/')
    ((links >= 20)) || fail "$name: only $links links found"
    echo "$name: $(wc -l <<<"$listing") entries, $rows EIS types, $(wc -l <<<"$dpts") datapoint types, $links links"
done
((failures == 0)) || { echo "$failures failure(s)"; exit 1; }
echo ok
