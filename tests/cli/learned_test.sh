#!/usr/bin/env bash
# Codes as receivers learn them (jitter, a clock off, bursts stretched,
# no final space) in every form read back by decode; near misses (a cell
# 20 % off, an edge half a cell off, a missing burst, a telegram cut
# short) refused. The forms are written by tests/cli/learned_variants.py
# from their own documentation.
source "$(dirname "$0")/lib.sh"

python3 "$here/learned_variants.py" "${cli[@]}" >"$work/out" || fail "$(cat "$work/out")"
cat "$work/out"
finish "lumitel-cli decode of learned codes"
