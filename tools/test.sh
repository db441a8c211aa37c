#!/usr/bin/env bash
# Sets up what is missing, builds Lumitel natively and for 32-bit Windows,
# and runs every test: the native ones, then the Windows ones under Wine on
# an X display (a private Xvfb when none is set).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=$(nproc)

bash tools/setup.sh

source tools/display.sh
[[ -n ${DISPLAY:-} ]] || lumitel_start_display

echo "== native build"
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
cmake --build build/native -j"$jobs"
echo "== native tests"
ctest --test-dir build/native --output-on-failure -j"$jobs"

echo "== native tests with AddressSanitizer and UndefinedBehaviorSanitizer"
# -O1: the round trips over every address and data word stay quick.
cmake -S . -B build/asan -DLUMITEL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" >/dev/null
cmake --build build/asan -j"$jobs"
ctest --test-dir build/asan --output-on-failure -j"$jobs"

echo "== fuzzing"
bash tools/fuzz.sh "${LUMITEL_FUZZ_SECONDS:-60}"

echo "== Windows build"
toolchain=()
[[ -f build/win32/CMakeCache.txt ]] || toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake)
cmake -S . -B build/win32 "${toolchain[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
cmake --build build/win32 -j"$jobs"
echo "== Windows tests under Wine"
export WINEPREFIX=$lumitel_prefix
lumitel_start_wineserver
# One more try for a failed Wine test: a paste between two Wine processes
# can wait about 5 s for Wine's clipboard now and then (see tests/README.md).
ctest --test-dir build/win32 --output-on-failure -j"$jobs" --repeat until-pass:2
lumitel_stop_wineserver

echo "== static analysis"
bash tools/lint.sh

echo "== benchmark: start-up to the visible dialog under Wine"
tests/bench/startup_bench.sh 15
echo "== benchmark: F5 placement under Wine, quick and slow stand-in, and the dialog's answers meanwhile"
tests/bench/placement_bench.sh 5
echo "== benchmark: the project list under Wine: a 20,000-address export opened, the dialog's answers meanwhile, \"Code set!\" to the next row's code"
tests/bench/project_bench.sh 3
echo "== benchmark: code generation"
build/native/tests/bench/lumitel_core_bench --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_min_time=0.2 2>/dev/null | grep median

echo "== benchmark: send latency through the iTach and Broadlink stand-ins, beside the npm clients"
(
    export WINEPREFIX=$lumitel_prefix
    lumitel_start_wineserver
    node tests/bench/send/send_latency.js 20 build/native/tests/bench/send/lumitel_send_bench \
        build/native/cli/lumitel-cli build/win32/wine-run \
        build/win32/tests/bench/send/lumitel_send_bench.exe build/win32/cli/lumitel-cli.exe
)
echo "== benchmark: inputs that grow, each at its size and a tenth of it"
bash tests/bench/growth_bench.sh build/native/cli/lumitel-cli
echo "== batch throughput"
bash tests/bench/batch_throughput.sh build/native/cli/lumitel-cli
bash tests/bench/batch_throughput.sh build/win32/wine-run build/win32/cli/lumitel-cli.exe
