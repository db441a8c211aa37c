#!/usr/bin/env bash
# The compiled help files as a reader sees them: the topics each must hold,
# the EIS types page with one row per offered type, and every link inside
# resolving to a file of the same .chm.
#
# Usage: chm_test.sh Lumitel-de.chm Lumitel-en.chm
set -uo pipefail
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
topics="index.htm dialog.htm eis_types.htm placement.htm settings.htm cli.htm toc.hhc"

for chm in "$@"; do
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
    # Links: every href and the table of contents' Local values.
    links=0
    while IFS=$'\t' read -r page target; do
        links=$((links + 1))
        target=${target%%#*}
        [[ -f $out/$target ]] || fail "$name: $page links to $target, which it lacks"
    done < <(cd "$out" && grep -oE 'href="[^"]+"|name="Local" value="[^"]+"' *.htm toc.hhc |
        sed -E 's/^([^:]+):.*"([^"]+)"$/\1\t\2/')
    ((links >= 20)) || fail "$name: only $links links found"
    echo "$name: $(wc -l <<<"$listing") entries, $rows EIS types, $links links"
done
((failures == 0)) || { echo "$failures failure(s)"; exit 1; }
echo ok
