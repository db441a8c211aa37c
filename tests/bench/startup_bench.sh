#!/usr/bin/env bash
# Start-up time to the visible dialog under Wine: Lumitel.exe beside a bare
# dialog program (the floor), measured in turns in the same run.
#   tests/bench/startup_bench.sh [ROUNDS]     (after a Windows build in build/win32)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
rounds=${1:-15}
build=$root/build/win32
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
[[ -n ${DISPLAY:-} ]] || { echo "startup_bench: needs an X display (DISPLAY)"; exit 2; }
"$build/wine-run" "$build/tests/bench/startup/startup_timer.exe" "$rounds" \
    "$build/tests/bench/startup/bare_dialog.exe" "$build/app/Lumitel.exe"
