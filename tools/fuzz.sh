#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs them all at once, each for a bounded
# time on a copy of its seed corpus. Prints the executions per target and
# fails on any finding. Usage: tools/fuzz.sh [seconds per target, default 60]
# tools/fuzz.sh --configure only configures build/fuzz (tools/test.sh then
# builds it beside the other builds).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
seconds=${1:-60}

CC=clang CXX=clang++ cmake -S . -B build/fuzz -DLUMITEL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
[[ $seconds == --configure ]] && exit 0
cmake --build build/fuzz -j"$(nproc)" >/dev/null

runs=build/fuzz/runs
rm -rf "$runs"
mkdir -p "$runs"
targets=()
for corpus in tests/fuzz/corpus/*/; do
    targets+=("$(basename "$corpus")")
done
pids=()
for target in "${targets[@]}"; do
    cp -r "tests/fuzz/corpus/$target" "$runs/$target"
    build/fuzz/tests/fuzz/fuzz_"$target" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$runs/$target-" "$runs/$target" >"$runs/$target.log" 2>&1 &
    pids+=($!)
done

failed=0
printf '%-16s %14s  %s\n' target executions result
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    result=ok
    wait "${pids[$i]}" || { result="FINDING (see $runs/$target.log)"; failed=1; }
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$runs/$target.log")
    printf '%-16s %14s  %s\n' "$target" "${executions:-?}" "$result"
done
if ((failed)); then
    grep -hE -A20 'check failed|ERROR: ' "$runs"/*.log | head -60
    exit 1
fi
