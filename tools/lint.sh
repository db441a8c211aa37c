#!/usr/bin/env bash
# Static analysis of our own code with clang-tidy (checks in .clang-tidy);
# every warning is an error. The native code is read through the native
# build's compile commands, the Windows code through the 32-bit Windows
# build's, by clang for the mingw target; run after both builds.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=$(nproc)
log=build/clang-tidy.log
: >"$log"

# Our product code that a build compiles; tests and the stand-in are left out.
ours="^$root/(csv|telegram|pronto|ccf|batch|project|senders|reference|files|cli|hook|framework|app|placement)/[^/]*\.cpp$"
sources() { sed -n 's/^ *"file": "\(.*\)",\?$/\1/p' "$1" | grep -E "$ours" | sort -u; }

native=$(sources build/native/compile_commands.json)
windows=$(sources build/win32/compile_commands.json | grep -vE "^$root/(csv|telegram|pronto|ccf|batch|project)/" || true)
windows_arguments=()
if [[ -n $windows ]]; then
    # clang knows neither GCC's stack-boundary flag nor, on its own, where the
    # posix-thread toolchain keeps its C++ headers.
    mkdir -p build/tidy-win32
    sed 's/ -mpreferred-stack-boundary=[0-9]*//g' build/win32/compile_commands.json \
        >build/tidy-win32/compile_commands.json
    # (GCC's own intrinsics headers are left to clang's.)
    mapfile -t includes < <(echo | i686-w64-mingw32-g++-posix -E -x c++ - -v 2>&1 |
        sed -n '/search starts here/,/End of search/{s/^ \(\/.*\)/\1/p}' |
        grep -E '/include/c\+\+|mingw32/include$' | sed 's/^/--extra-arg=-isystem/')
    # LPARAM and handle casts are how the platform passes pointers.
    windows_arguments=(--extra-arg-before=--target=i686-w64-mingw32 "${includes[@]}"
        --checks=-performance-no-int-to-ptr)
fi

# Both builds' files in one pool, the largest first: the last ones to start
# are the quick ones, so no core waits long for a straggler at the end.
# (No argument holds a space.)
export LUMITEL_TIDY_WINDOWS="${windows_arguments[*]}"
tidy() {  # BUILD FILE
    if [[ $1 == native ]]; then
        clang-tidy -p build/native --quiet "$2"
    else
        # shellcheck disable=SC2086
        clang-tidy -p build/tidy-win32 --quiet $LUMITEL_TIDY_WINDOWS "$2"
    fi
}
export -f tidy
{
    echo "$native" | grep . | sed 's/^/native /'
    echo "$windows" | grep . | sed 's/^/windows /' || true
} | while read -r build file; do echo "$(stat -c %s "$file") $build $file"; done |
    sort -rn | cut -d' ' -f2- | xargs -P"$jobs" -L1 bash -c 'tidy "$@"' tidy >>"$log" 2>&1 || true

if grep -qE 'warning:|error:' "$log"; then
    grep -vE '^[0-9]+ warnings( and [0-9]+ errors?)? generated\.$' "$log"
    exit 1
fi
echo "clang-tidy: no findings in $(echo "$native" | wc -l) native and $(echo "$windows" | grep -c . || true) Windows files"
