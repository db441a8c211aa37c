#!/usr/bin/env bash
# Runs the placement driver under Wine, with the programs named in the
# arguments file that the build writes (placement-driver-arguments).
#   tests ARGS-FILE PNG FILTER: the tests FILTER chooses (CMakeLists.txt
#                         names them beside their CTest entry); PNG: the
#                         stand-in and the dialog after a placement, the
#                         picture in docs/placement.md
#   timing ARGS-FILE N:   N successful runs timed into the quick stand-in and
#                         N into a slow one, and the dialog's answers meanwhile
set -euo pipefail
mode=${1:-} arguments=${2:-} option=${3:-} filter=${4:-}
usage="usage: $0 tests ARGS-FILE PNG FILTER | timing ARGS-FILE N"
[[ -f $arguments ]] || { echo "$usage" >&2; exit 2; }
mapfile -t driver <"$arguments"
source "$(dirname "${BASH_SOURCE[0]}")/../common/wine_driver.sh"

case $mode in
tests)
    [[ -n $filter ]] || { echo "$usage" >&2; exit 2; }
    "$run" "${driver[@]}" --gtest_filter="$filter" --screenshot="$option" </dev/null
    echo "picture: $option"
    ;;
timing)
    "$run" "${driver[@]}" --gtest_filter='Timing.*' --timing-runs="$option" </dev/null |
        grep -E '^(run |placement: )|Failure|FAILED|Expected|Which is'
    ;;
*)
    echo "$usage" >&2
    exit 2
    ;;
esac
