#!/usr/bin/env bash
# Static analysis of our own code with clang-tidy (checks in .clang-tidy);
# every warning is an error. Needs the native build's compile_commands.json.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
cmake -S . -B build/native -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
cmake --build build/native -j"$(nproc)" >/dev/null
log=build/native/clang-tidy.log
git ls-files 'telegram/*.cpp' 'pronto/*.cpp' 'cli/*.cpp' \
    | xargs -P"$(nproc)" -n1 clang-tidy -p build/native --quiet >"$log" 2>&1 || true
if grep -qE 'warning:|error:' "$log"; then
    grep -vE '^[0-9]+ warnings generated\.$' "$log"
    exit 1
fi
echo "clang-tidy: no findings in $(git ls-files 'telegram/*.cpp' 'pronto/*.cpp' 'cli/*.cpp' | wc -l) files"
