#!/usr/bin/env bash
# Writes what lumitel-cli's reference generates into the sources: the CLI
# reference docs/cli-reference.md and the English help's page
# docs/help/en/cli.htm, both from docs/cli/ and the commands' own
# definitions. With --check it changes nothing and fails where a file is not
# what the tool writes now.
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
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

{
    echo "<!-- Written by tools/reference.sh (lumitel-cli --generate markdown) from docs/cli/ and the commands' own definitions: edit those, then run tools/reference.sh. -->"
    echo
    echo "# The lumitel-cli reference"
    echo
    "$cli" --generate markdown
} >"$work/cli-reference.md"
"$cli" --generate html >"$work/cli.htm"

stale=0
for pair in "docs/cli-reference.md:$work/cli-reference.md" "docs/help/en/cli.htm:$work/cli.htm"; do
    file=${pair%%:*} made=${pair#*:}
    if cmp -s "$root/$file" "$made"; then continue; fi
    if [[ -n $check ]]; then
        echo "$file is not what lumitel-cli writes now (tools/reference.sh writes it anew):"
        if [[ -f $root/$file ]]; then diff -u "$root/$file" "$made" | head -40; else echo "(it is missing)"; fi
        stale=1
    else
        cp "$made" "$root/$file"
        echo "wrote $file"
    fi
done
exit $stale
