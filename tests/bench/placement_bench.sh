#!/usr/bin/env bash
# The F5 placement's run time under Wine: RUNS successful placements into the
# quick ProntoEdit stand-in and RUNS into a slow one, each from WM_PLACE_CODE
# (posted as the hook posts it) to the "Code set!" box on the screen; for the
# slow one also the part beyond its own delays (counted from what it records
# of each run); and the longest the dialog took to answer a SendMessageTimeout
# every 50 ms during the runs.
#   tests/bench/placement_bench.sh [RUNS]     (after a Windows build in build/win32)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
runs=${1:-5}
build=$root/build/win32
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
export LUMITEL_WINE_RUN=$build/wine-run
[[ -n ${DISPLAY:-} ]] || { echo "placement_bench: needs an X display (DISPLAY)"; exit 2; }
exec bash "$root/tests/placement/run_placement_tests.sh" timing \
    "$build/tests/placement/placement-driver-arguments" "$runs"
