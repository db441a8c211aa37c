#!/usr/bin/env bash
# Writes what lumitel-cli's reference generates into the sources: the CLI
# reference in README.md (between its two marker lines) and the English
# help's page docs/help/en/cli.htm, both from docs/cli/ and the commands'
# own definitions. With --check it changes nothing and fails where a file
# is not what the tool writes now.
#
# Usage: tools/reference.sh [--check] [LUMITEL-CLI]
#        (default: build/native/cli/lumitel-cli)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
check=
if [[ ${1:-} == --check ]]; then
    check=1
    shift
fi
cli=${1:-$root/build/native/cli/lumitel-cli}
begin="<!-- The lumitel-cli reference, written by lumitel-cli --generate markdown from docs/cli/ and the commands' own definitions: edit those, then run tools/reference.sh. -->"
end="<!-- The end of the lumitel-cli reference. -->"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cli" --generate markdown >"$work/reference.md"
"$cli" --generate html >"$work/cli.htm"
for marker in "$begin" "$end"; do
    count=$(grep -cxF -- "$marker" "$root/README.md" || true)
    ((count == 1)) || { echo "README.md holds the marker line $count times: $marker" >&2; exit 1; }
done
awk -v reference="$work/reference.md" -v begin="$begin" -v end="$end" '
    $0 == begin { print; print ""; while ((getline line < reference) > 0) print line; print ""; skip = 1; next }
    $0 == end { skip = 0 }
    !skip { print }' "$root/README.md" >"$work/README.md"

stale=0
for pair in "README.md:$work/README.md" "docs/help/en/cli.htm:$work/cli.htm"; do
    file=${pair%%:*} made=${pair#*:}
    if cmp -s "$root/$file" "$made"; then continue; fi
    if [[ -n $check ]]; then
        echo "$file is not what lumitel-cli writes now (tools/reference.sh writes it anew):"
        diff -u "$root/$file" "$made" | head -40
        stale=1
    else
        cp "$made" "$root/$file"
        echo "wrote $file"
    fi
done
exit $stale
