#!/usr/bin/env bash
# The project list under Wine: RUNS times a 20,000-address export dropped
# onto the dialog until the list shows its rows (goal: 1 s), the longest the
# dialog took to answer a SendMessageTimeout every 5 ms meanwhile (goal:
# 100 ms), and the time from the placement's last step ("Add IR" taking the
# code) to the next row's code in the code box (goal: 50 ms).
#   tests/bench/project_bench.sh [RUNS]     (after a Windows build in build/win32)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
runs=${1:-5}
build=$root/build/win32
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
export LUMITEL_WINE_RUN=$build/wine-run
[[ -n ${DISPLAY:-} ]] || { echo "project_bench: needs an X display (DISPLAY)"; exit 2; }
exec bash "$root/tests/project/run_project_tests.sh" timing \
    "$build/tests/project/project-driver-arguments" "$runs"
