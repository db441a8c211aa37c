#!/usr/bin/env bash
# That a driver's runs, taken together, leave none of its tests out: every
# test the driver lists is chosen by the filter of at least one run.
#   suites_test.sh WINE-RUN DRIVER ARGS... -- LANGUAGE=FILTER...
set -euo pipefail
run=$1 driver=$2
shift 2
arguments=()
while (($#)) && [[ $1 != -- ]]; do
    arguments+=("$1")
    shift
done
shift
# Suite.Test, one a line, as --gtest_list_tests gives them.
tests() {
    "$run" "$driver" "${arguments[@]}" --gtest_list_tests "$@" </dev/null 2>/dev/null |
        tr -d '\r' | awk '/^[^ ]/ { suite = $1; next } /^  / { print suite $1 }' | sort -u
}
all=$(tests)
[[ -n $all ]] || { echo "the driver lists no tests"; exit 1; }
chosen=
for each in "$@"; do
    chosen+=$(tests --gtest_filter="${each#*=}")$'\n'
done
left=$(comm -23 <(echo "$all") <(echo "$chosen" | grep . | sort -u))
if [[ -n $left ]]; then
    echo "in no run:"
    echo "$left"
    exit 1
fi
echo "every one of $(echo "$all" | wc -l) tests is in a run"
