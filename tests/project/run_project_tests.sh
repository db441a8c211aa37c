#!/usr/bin/env bash
# Runs the project list's driver under Wine, with the programs named in the
# arguments file that the build writes (project-driver-arguments).
#   tests ARGS-FILE PNG RUN...: the driver once for each run, LANGUAGE=FILTER
#                         (English or German; CMakeLists.txt names them
#                         beside their CTest entry); PNG: the list beside
#                         the dialog, the picture in docs/project-list.md
#   timing ARGS-FILE N:   a 20,000-address export opened N times, the
#                         dialog's answers meanwhile, and "Code set!" to the
#                         next row's code
set -euo pipefail
mode=${1:-} arguments=${2:-} option=${3:-}
usage="usage: $0 tests ARGS-FILE PNG LANGUAGE=FILTER... | timing ARGS-FILE N"
[[ -f $arguments ]] || { echo "$usage" >&2; exit 2; }
shift $(($# < 3 ? $# : 3))
runs=("$@")
mapfile -t driver <"$arguments"
source "$(dirname "${BASH_SOURCE[0]}")/../common/wine_driver.sh"
trap clear_switch EXIT

case $mode in
tests)
    ((${#runs[@]})) || { echo "$usage" >&2; exit 2; }
    failures=0
    for each in "${runs[@]}"; do
        language=${each%%=*} filter=${each#*=}
        case $language in
        English) clear_switch ;;
        German)
            value Language REG_DWORD 7
            value SubLanguage REG_DWORD 1
            ;;
        *)
            echo "unknown run $each" >&2
            exit 2
            ;;
        esac
        "$run" "${driver[@]}" --language="$language" --gtest_filter="$filter" \
            --screenshot="$option" </dev/null || failures=$((failures + 1))
    done
    echo "picture: $option"
    ((failures == 0))
    ;;
timing)
    clear_switch
    "$run" "${driver[@]}" --language=English --gtest_filter='Timing.*' --timing-runs="$option" \
        </dev/null | grep -E '^(run |open |answer|next |project: )|Failure|FAILED|Expected|Which is'
    ;;
*)
    echo "$usage" >&2
    exit 2
    ;;
esac
