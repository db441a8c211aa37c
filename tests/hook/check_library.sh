#!/usr/bin/env bash
# Checks the built LumitelKey.dll as a file: its export table (names,
# ordinals, the DLL name), its imports (USER32 only, or KERNEL32), that it
# carries no runtime, its size, and the length of the hook procedure's fast
# path. Prints the figures.
#
# Usage: check_library.sh LumitelKey.dll
set -euo pipefail
library=$1
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

headers=$("$objdump" -p "$library")
size=$(stat -c %s "$library")
echo "size: $size bytes"
((size <= 4096)) || fail "larger than 4 KiB"

# --- exports
field() { awk -v key="$1" '$1 == key { print $NF; exit }' <<<"$headers"; }
[[ $(awk '$1 == "Name" && NF == 3 { print $3; exit }' <<<"$headers") == LumitelKey.dll ]] \
    || fail "the export directory is not named LumitelKey.dll"
base=$(awk '/^Ordinal Base/ { print $3; exit }' <<<"$headers")
[[ $base == 2 ]] || fail "ordinal base $base, not 2"

# Names with their ordinals, from the name table ("[ordinal - base] name",
# in newer binutils "[index] +base[ordinal] address name").
exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" | awk -v base="$base" '
    match($0, /^\t\[ *[0-9]+\] +\+base\[ *[0-9]+\]/) {
        split($0, f, /[][]/); print f[4] + 0, $NF; next }
    match($0, /^\t\[ *[0-9]+\] /) { split($0, f, /[][]/); print f[2] + base, $NF }')
expected_exports=$'2 LumitelKeyboardProc\n3 LumitelKeyboardRegister\n4 LumitelKeyboardUnregister'
echo "exports:"; sed 's/^/  /' <<<"$exports"
[[ $(sort <<<"$exports") == "$expected_exports" ]] || fail "exports are not exactly the three"
functions=$(sed -n '/^Export Address Table -- /,/^$/p' <<<"$headers" | grep -c 'Export RVA' || true)
((functions == 3)) || fail "$functions entries in the export address table, not 3"
! grep -q 'Forwarder RVA' <<<"$headers" || fail "an export is forwarded"

# --- imports: the DLLs, and every function taken from them
dlls=$(awk '/DLL Name:/ { print toupper($3) }' <<<"$headers" | sort)
echo "imports:" $dlls
[[ -n $dlls ]] || fail "no import table"
while read -r dll; do
    [[ $dll == USER32.DLL || $dll == KERNEL32.DLL ]] || fail "imports $dll"
done <<<"$dlls"
functions=$(sed -n '/DLL Name:/,/^$/p' <<<"$headers" | awk 'NF == 3 && $1 ~ /^[0-9a-f]+$/ { print $3 }')
echo "  functions:" $functions
expected_functions="CallNextHookEx FindWindowA IsWindow MessageBeep PostMessageA SetWindowsHookExA UnhookWindowsHookEx"
[[ $(sort <<<"$functions" | xargs) == "$expected_functions" ]] \
    || fail "imports functions other than the hook's own: $(xargs <<<"$functions")"

# --- no runtime: no sections, directories or texts a C or C++ runtime brings
sections=$("$objdump" -h "$library" | awk '$1 ~ /^[0-9]+$/ { print $2 }' | xargs)
echo "sections: $sections"
[[ $sections == ".text .edata .idata .reloc" ]] || fail "unexpected sections: $sections"
for directory in 'Thread Storage Directory' 'Load Configuration Directory' 'Exception Directory'; do
    grep -qE "^Entry [0-9a-f] 00000000 00000000 $directory" <<<"$headers" \
        || fail "has a $directory"
done
if grep -aqiE 'msvcrt|ucrtbase|libgcc|libstdc|mingw|GCC: \(' "$library"; then
    fail "contains runtime texts: $(grep -aoiE 'msvcrt|ucrtbase|libgcc|libstdc|mingw|GCC: \(' "$library" | sort -u | xargs)"
fi
grep -qE 'DYNAMIC_BASE' <<<"$headers" && grep -qE 'NX_COMPAT' <<<"$headers" \
    || fail "not relocatable with data execution prevention"

# --- the fast path: every key but the first key-down of F5
image_base=$((16#$(field ImageBase)))
proc=$(sed -nE 's/.*\+base\[ *2\] ([0-9a-f]+) Export RVA.*/\1/p' <<<"$headers")
# The IAT slot of CallNextHookEx: USER32's first thunk plus its index there.
read -r thunk position < <(awk '
    /^ [0-9a-f]+\t[0-9a-f]+ / { thunk = $6 }
    /DLL Name:/ { user32 = (toupper($3) == "USER32.DLL"); position = 0; next }
    user32 && NF == 3 && $1 ~ /^[0-9a-f]+$/ {
        if ($3 == "CallNextHookEx") { print thunk, position; exit }
        position++ }' <<<"$headers") || true
slot=
[[ -n ${thunk:-} ]] && slot=$(printf '%x' $((image_base + 16#$thunk + 4 * position)))
[[ -n $proc && -n $slot ]] || { fail "cannot find LumitelKeyboardProc or CallNextHookEx"; exit 1; }
start=$((image_base + 16#$proc))
listing=$("$objdump" -d --no-show-raw-insn --start-address=$start --stop-address=$((start + 96)) \
    "$library" | awk '/^ *[0-9a-f]+:\t/')
# Along the fall-through path, which is every key but the trigger's.
path=$(awk -v slot="$slot" '
    { print } $2 == "call" { found = index($0, "*0x" slot) > 0; exit }
    END { if (!found) exit 1 }' <<<"$listing") || fail "no call of CallNextHookEx on the fall-through path"
count=$(($(wc -l <<<"$path") - 1))
echo "fast path: $count instructions before the call of CallNextHookEx"
sed 's/^/  /' <<<"$path"
((count <= 16)) || fail "the fast path is longer than 16 instructions"

((failures == 0)) || exit 1
echo "ok"
