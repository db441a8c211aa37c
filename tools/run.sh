#!/usr/bin/env bash
# Sets up what is missing, builds the Windows programs and starts the real
# Lumitel.exe under Wine on your X display. Without one it says so, starts a
# virtual display (Xvfb), saves a screenshot of the dialog and ends it again.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash tools/setup.sh

toolchain=()
[[ -f build/win32/CMakeCache.txt ]] || toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake)
cmake -S . -B build/win32 "${toolchain[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/win32 -j"$(nproc)" --target Lumitel LumitelKey >/dev/null

# The program as installed: LumitelKey.dll beside Lumitel.exe.
install=build/win32/run
mkdir -p "$install"
cp build/win32/app/Lumitel.exe build/win32/hook/LumitelKey.dll "$install/"

source tools/display.sh
export WINEPREFIX=$lumitel_prefix
if [[ -n ${DISPLAY:-} ]]; then
    echo "Starting Lumitel.exe under Wine on $DISPLAY (close its window to end)."
    exec build/win32/wine-run "$install/Lumitel.exe"
fi

lumitel_start_display
echo "No X display (DISPLAY is not set): starting a virtual one, $DISPLAY."
build/win32/wine-run "$install/Lumitel.exe" &
lumitel=$!
source tools/main_caption.sh
caption=$(lumitel_caption_pattern)
for _ in $(seq 200); do xdotool search --name "$caption" >/dev/null 2>&1 && break; sleep 0.1; done
sleep 0.5
shot=$root/build/win32/lumitel-running.png
import -window root "$shot"
echo "Lumitel.exe ran on $DISPLAY; screenshot: $shot"
xdotool search --name "$caption" windowfocus --sync %1 key Escape >/dev/null 2>&1 || true
wait "$lumitel" || true
