#!/usr/bin/env bash
# Static analysis of our own code with clang-tidy (checks in .clang-tidy);
# every warning is an error. Needs the native build's compile_commands.json.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
cmake -S . -B build/native -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
cmake --build build/native -j"$(nproc)" >/dev/null
git ls-files 'telegram/*.cpp' 'pronto/*.cpp' 'cli/*.cpp' \
    | xargs -P"$(nproc)" -n1 clang-tidy -p build/native --quiet 2>&1 \
    | grep -vE '^[0-9]+ warnings generated\.$' \
    | tee build/native/clang-tidy.log
! grep -qE 'warning:|error:' build/native/clang-tidy.log
