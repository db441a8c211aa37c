#!/usr/bin/env bash
# Inputs that grow: each case in tests/bench/growth/ runs at its size and at
# a tenth of it, and the ratio of the two times is printed beside the goal,
# which is linear growth (a time ratio of at most 1.3 times the size ratio).
# Usage: growth_bench.sh LUMITEL-CLI-COMMAND... [-- CASE...]
# A case file, sourced in a subshell, sets `case_title` and `case_size` and
# defines `case_prepare SIZE DIR` (writes the input into DIR, not timed) and
# `case_run SIZE DIR` (one run of "${cli[@]}" on it, output to /dev/null).
# LUMITEL_GROWTH_SCALE divides every case's size (quick trial runs).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cli=()
while (($#)) && [[ $1 != -- ]]; do cli+=("$1"); shift; done
[[ ${1:-} == -- ]] && shift
cases=("$@")
((${#cases[@]})) || cases=("$here"/growth/*.sh)
scale=${LUMITEL_GROWTH_SCALE:-1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seconds() {
    local start end
    start=$(date +%s.%N)
    "$@" || true
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}

worst=0
for file in "${cases[@]}"; do
    [[ -f $file ]] || continue
    (
        # shellcheck source=/dev/null
        source "$file"
        large=$((case_size / scale))
        small=$((large / 10))
        mkdir -p "$work/small" "$work/large"
        case_prepare "$small" "$work/small"
        case_prepare "$large" "$work/large"
        # Best of three for the short run, whose start-up weighs more.
        t_small=$(for _ in 1 2 3; do seconds case_run "$small" "$work/small"; echo; done | sort -n | head -1)
        t_large=$(seconds case_run "$large" "$work/large")
        awk -v title="$case_title" -v s="$small" -v l="$large" -v ts="$t_small" -v tl="$t_large" 'BEGIN {
            ratio = ts > 0 ? tl / ts : 0
            goal = 1.3 * l / s
            printf "%-60s %8d: %7.3f s  %8d: %7.3f s  ratio %5.1f (goal <= %.0f)%s\n",
                title, s, ts, l, tl, ratio, goal, ratio <= goal ? "" : "  SLOWER THAN LINEAR"
        }'
        rm -rf "$work/small" "$work/large"
    )
done
