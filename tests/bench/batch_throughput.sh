#!/usr/bin/env bash
# lumitel-cli batch through the real binary, per export format: codes per
# second for a CSV file of 100,000 rows (every offered type, both
# variants, repetition on and off, values with commas), best of three
# runs, start-up of the process included; and peak memory for two input
# sizes, with LF and with CR line ends, which streaming keeps flat. Each
# format's runs take turns with runs of pronto, and each is set against the
# best pronto run beside it, so that a machine shared with other work moves
# both alike.
# Usage: batch_throughput.sh LUMITEL-CLI-COMMAND...
# LUMITEL_BATCH_ROWS sets the rows, LUMITEL_BATCH_FORMATS the formats,
# LUMITEL_BATCH_MEMORY_ROWS the two sizes of the memory check ("a b").
set -euo pipefail
cli=("$@")
rows=${LUMITEL_BATCH_ROWS:-100000}
formats=(${LUMITEL_BATCH_FORMATS:-pronto raw lirc globalcache broadlink flipper esphome ucremote})
memory_rows=(${LUMITEL_BATCH_MEMORY_ROWS:-20000 400000})
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_rows() {
    awk -v rows="$1" 'BEGIN {
        split("0010 0020 5001 5002 5003 5004 5005 5006 5010 5011 5020 5021 6001 6002 6003 6100 6101 0070 0071 F000 F001 F002 10000 10001", types, " ")
        split("1|\"20,5\"|-1|255|0.29|\"-273,15\"|65535|50", values, "|")
        print "group_address,type,value,variant,repeat"
        for (i = 0; i < rows; i++) {
            printf "%d/%d/%d,%s,%s,%s,%d\n", i % 16, int(i / 16) % 8, i % 256, types[i % 24 + 1],
                values[int(i / 24) % 8 + 1], (i % 2 ? "ng" : "standard"), int(i / 2) % 2
        }
    }'
}

# peak RSS in KiB and seconds of one run: IN OUT CMD... (GNU time: a small
# parent, whose own pages do not count in the child's peak)
measure() {
    local in=$1 out=$2
    shift 2
    /usr/bin/time -f '%M %e' -o "$work/time" "$@" <"$in" >"$out"
    cat "$work/time"
}

make_rows "$rows" >"$work/in.csv"
what=${cli[*]: -1}
# Timed runs write to /dev/null, so that the disk's pace stays out; one more
# run per format counts what it writes.
seconds_of() { read -r _ seconds < <(measure "$work/in.csv" /dev/null "${cli[@]}" batch --format "$1" -); echo "$seconds"; }
lower() { awk -v a="$1" -v b="$2" 'BEGIN {print (b == "" || a < b) ? a : b}'; }
for format in "${formats[@]}"; do
    best= pronto=
    for _ in 1 2 3; do
        [[ $format == pronto ]] || pronto=$(lower "$(seconds_of pronto)" "$pronto")
        best=$(lower "$(seconds_of "$format")" "$best")
    done
    [[ $format == pronto ]] && pronto=$best
    "${cli[@]}" batch --format "$format" - <"$work/in.csv" >"$work/out"
    case $format in
        lirc) written=$(grep -c '^    name ' "$work/out") ;;
        flipper) written=$(grep -c '^name: ' "$work/out") ;;
        esphome) written=$(grep -c 'platform: template' "$work/out") ;;
        *) written=$(($(tr -cd '\n' <"$work/out" | wc -l) - 1)) ;;
    esac
    ((written == rows)) || { echo "batch --format $format wrote $written codes of $rows"; exit 1; }
    awk -v f="$format" -v s="$best" -v r="$rows" -v p="$pronto" -v what="$what" 'BEGIN {
        printf "batch throughput (%s, %s): %d rows in %.3f s: %.0f codes/s", what, f, r, s, r / s
        if (f != "pronto") printf " (%.2f of pronto, %.0f codes/s beside it)", p / s, r / p
        print ""
    }'
done

for n in "${memory_rows[@]}"; do
    make_rows "$n" >"$work/mem.csv"
    size=$(stat -c %s "$work/mem.csv")
    for format in pronto lirc; do
        read -r kib _ < <(measure "$work/mem.csv" /dev/null "${cli[@]}" batch --format "$format" -)
        awk -v f="$format" -v n="$n" -v s="$size" -v k="$kib" -v what="$what" 'BEGIN {
            printf "batch peak memory (%s, %s): %d rows, %.1f MB in: %.1f MB\n", what, f, n, s / 1e6, k / 1024
        }'
    done
    # Lines ended by CR alone stream as well (the reader once held the file).
    tr '\n' '\r' <"$work/mem.csv" >"$work/mem_cr.csv"
    read -r kib _ < <(measure "$work/mem_cr.csv" /dev/null "${cli[@]}" batch -)
    awk -v n="$n" -v s="$size" -v k="$kib" -v what="$what" 'BEGIN {
        printf "batch peak memory (%s, pronto, CR line ends): %d rows, %.1f MB in: %.1f MB\n", what, n, s / 1e6, k / 1024
    }'
done
