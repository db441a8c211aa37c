#!/usr/bin/env bash
# Copies the pictures that the Windows tests made into docs/, where the
# documents show them, and renders docs/plot-example.svg as its PNG. Run it
# after tools/test.sh (or the Windows tests) when the dialog, the placement
# or the project list looks different.
#
# Usage: tools/pictures.sh [BUILD-WIN32]   (default: build/win32)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build/win32}
pairs=(
    "tests/dialog/screenshots/lumitel-en.png:lumitel-en.png"
    "tests/dialog/screenshots/lumitel-de.png:lumitel-de.png"
    "tests/package/screenshots/lumitel-en-144dpi.png:lumitel-en-150.png"
    "tests/placement/placement.png:placement.png"
    "tests/project/project.png:lumitel-project.png"
)
missing=0
for pair in "${pairs[@]}"; do
    made=$build/${pair%%:*} shown=$root/docs/${pair#*:}
    if [[ ! -f $made ]]; then
        echo "missing: $made (run the Windows tests first)" >&2
        missing=1
        continue
    fi
    cp "$made" "$shown"
    echo "docs/${pair#*:} from ${made#"$root"/}"
done
rsvg-convert -o "$root/docs/plot-example.png" "$root/docs/plot-example.svg"
echo "docs/plot-example.png from docs/plot-example.svg"
exit $missing
