#!/usr/bin/env bash
# Sets up what is missing, builds Lumitel natively (plain, with the
# sanitizers, for fuzzing) and for 32-bit Windows, and runs every test: the
# native ones, the fuzzers, the Windows ones under Wine on X displays (a
# private Xvfb when none is set, and more of them for the display tests),
# clang-tidy, then the benchmarks alone. Each stage's time is printed at the
# end.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=$(nproc)
logs=build/logs

bash tools/setup.sh

source tools/display.sh
[[ -n ${DISPLAY:-} ]] || lumitel_start_display
mkdir -p "$logs"

timings=()
# timed NAME COMMAND...: runs a stage and notes its wall time.
timed() {
    local name=$1 start=$SECONDS
    shift
    echo "== $name"
    "$@"
    timings+=("$(printf '%5d s  %s' $((SECONDS - start)) "$name")")
}
# side_by_side NAME=COMMAND...: runs each command in the background, its
# output into $logs/NAME.log, prints the logs in order once all have ended,
# and fails when one failed.
side_by_side() {
    local pids=() names=() each failed=0 i
    for each in "$@"; do
        names+=("${each%%=*}")
        /usr/bin/time -o "$logs/${each%%=*}.time" -f '%e s, %U+%S s of CPU' \
            bash -c "${each#*=}" >"$logs/${each%%=*}.log" 2>&1 &
        pids+=($!)
    done
    for i in "${!pids[@]}"; do
        if ! wait "${pids[i]}"; then
            failed=1
            echo "-- ${names[i]}: FAILED"
        fi
    done
    for i in "${!names[@]}"; do
        echo "-- ${names[i]} ($logs/${names[i]}.log): $(tail -n 1 "$logs/${names[i]}.time")"
        cat "$logs/${names[i]}.log"
    done
    return $failed
}

configure() {
    local toolchain=()
    [[ -f build/win32/CMakeCache.txt ]] || toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake)
    cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
    # -O1: the round trips over every address and data word stay quick.
    # -g1: the line tables that the sanitizers' reports name lines by, and a
    # quarter less compile time than all of -g.
    cmake -S . -B build/asan -DLUMITEL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" >/dev/null
    bash tools/fuzz.sh --configure
    cmake -S . -B build/win32 "${toolchain[@]}" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
}
# The four builds share one pool of $jobs compile jobs (make's jobserver):
# side by side they keep every core busy, where one alone leaves cores idle
# while it links.
build_all() {
    local build failed=0
    make -k -j"$jobs" -f - <<'MAKE' || failed=1
builds := native asan fuzz win32
all: $(builds)
$(builds):
	+@/usr/bin/time -o build/logs/build-$@.time -f '%e s, %U+%S s of CPU' $(MAKE) -C build/$@ \
	    >build/logs/build-$@.log 2>&1 || { tail -n 40 build/logs/build-$@.log; exit 1; }
MAKE
    for build in native asan fuzz win32; do
        echo "-- build/$build: $(grep -c 'Built target' "$logs/build-$build.log") targets," \
            "$(cat "$logs/build-$build.time")"
    done
    return $failed
}

timed "configure: native, sanitizers, fuzzing, Windows" configure
timed "builds: native, AddressSanitizer and UndefinedBehaviorSanitizer, fuzzing, Windows" build_all
timed "native tests, and again with AddressSanitizer and UndefinedBehaviorSanitizer" side_by_side \
    "native-tests=ctest --test-dir build/native --output-on-failure -j$jobs" \
    "asan-tests=ctest --test-dir build/asan --output-on-failure -j$jobs"

# The display tests each take a display slot of their own: a display, a
# Wine prefix and a wineserver (tools/display-slot). Two ctest runs share
# them: the tests labelled wine-clipboard paste between two Wine processes,
# where Wine's clipboard now and then stalls for about 5 s (see
# tests/README.md), and get one more try; everything else runs once.
# Beside them, at a lower priority so that the Wine tests keep their pace,
# the fuzzers and then clang-tidy use the cores the Wine tests leave idle:
# the fuzzers first and alone, so that their time is as fruitful as ever.
windows_tests() {
    # Two thirds of the cores, at most 10: each slot's tests keep about one
    # busy, and their Wine processes wait for the rest.
    local slots=${LUMITEL_DISPLAY_SLOTS:-$((jobs * 2 / 3 > 10 ? 10 : jobs * 2 / 3))} once=() clipboard=() id
    ((slots >= 1)) || slots=1
    export WINEPREFIX=$lumitel_prefix
    lumitel_start_slots "$slots"
    local runs=(
        "windows-tests=ctest --test-dir build/win32 --output-on-failure -j$jobs -LE wine-clipboard \
            --resource-spec-file $root/build/win32/display-slots-once.json"
        "windows-clipboard-tests=ctest --test-dir build/win32 --output-on-failure -j$jobs \
            -L wine-clipboard --repeat until-pass:2 \
            --resource-spec-file $root/build/win32/display-slots-clipboard.json"
    )
    local lint="fuzzing-and-static-analysis=nice -n 10 bash tools/fuzz.sh ${LUMITEL_FUZZ_SECONDS:-60} \
        && nice -n 19 bash tools/lint.sh" failed=0
    if ((slots >= 3)); then
        # Two fifths of the slots for the clipboard's tests, the rest (with
        # the build's prefix, which the tests without a display share) for
        # the others.
        for ((id = 0; id < slots; id++)); do
            if ((id >= 1 && id <= slots * 2 / 5)); then clipboard+=("$id"); else once+=("$id"); fi
        done
        lumitel_slot_resources build/win32/display-slots-once.json "${once[@]}"
        lumitel_slot_resources build/win32/display-slots-clipboard.json "${clipboard[@]}"
        side_by_side "${runs[@]}" "$lint" || failed=1
    else
        # Too few to share: one run after the other, each with every slot.
        mapfile -t once < <(seq 0 $((slots - 1)))
        lumitel_slot_resources build/win32/display-slots-once.json "${once[@]}"
        lumitel_slot_resources build/win32/display-slots-clipboard.json "${once[@]}"
        side_by_side "${runs[0]}" "$lint" || failed=1
        side_by_side "${runs[1]}" || failed=1
    fi
    lumitel_stop_wineserver
    return $failed
}
timed "Windows tests under Wine, fuzzing and static analysis" windows_tests

benchmarks() {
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
}
# Alone, so that their figures mean something.
timed "benchmarks" benchmarks

echo "== time per stage"
printf '%s\n' "${timings[@]}"
