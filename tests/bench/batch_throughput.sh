#!/usr/bin/env bash
# Codes per second of lumitel-cli batch for a CSV file of 100,000 rows
# (every offered type, both variants, repetition on and off, values with
# commas), best of three runs, start-up of the process included.
# Usage: batch_throughput.sh LUMITEL-CLI-COMMAND...
set -euo pipefail
cli=("$@")
rows=${LUMITEL_BATCH_ROWS:-100000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

awk -v rows="$rows" 'BEGIN {
    split("0010 0020 5001 5002 5003 5004 5005 5006 5010 5011 5020 5021 6001 6002 6003 6100 6101 0070 0071 F000 F001 F002 10000 10001", types, " ")
    split("1|\"20,5\"|-1|255|0.29|\"-273,15\"|65535|50", values, "|")
    print "group_address,type,value,variant,repeat"
    for (i = 0; i < rows; i++) {
        printf "%d/%d/%d,%s,%s,%s,%d\n", i % 16, int(i / 16) % 8, i % 256, types[i % 24 + 1],
            values[int(i / 24) % 8 + 1], (i % 2 ? "ng" : "standard"), int(i / 2) % 2
    }
}' >"$work/in.csv"

best=
for _ in 1 2 3; do
    start=$(date +%s%N)
    "${cli[@]}" batch - <"$work/in.csv" >"$work/out.csv"
    end=$(date +%s%N)
    ns=$((end - start))
    [[ -z $best || $ns -lt $best ]] && best=$ns
done
written=$(($(tr -cd '\n' <"$work/out.csv" | wc -c) - 1))
((written == rows)) || { echo "batch wrote $written rows of $rows"; exit 1; }
awk -v ns="$best" -v rows="$rows" -v what="${cli[*]: -1}" 'BEGIN {
    printf "batch throughput (%s): %d rows in %.3f s: %.0f codes/s\n", what, rows, ns / 1e9, rows / (ns / 1e9)
}'
