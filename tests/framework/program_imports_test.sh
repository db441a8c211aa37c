#!/usr/bin/env bash
# Lumitel.exe: a 32-bit Windows GUI program that imports only system DLLs
# (COMCTL32 for the visual style and the project list, COMDLG32 for the
# Open and Save dialogs, SHELL32 for dropped files and the command line,
# WS2_32 and BCRYPT for "Send via").
set -euo pipefail
objdump=$1 program=$2
headers=$("$objdump" -p "$program")
fail=0
grep -q 'file format pei-i386' <<<"$("$objdump" -f "$program")" || { echo "not 32-bit"; fail=1; }
grep -qE 'Subsystem\s+00000002\s+\(Windows GUI\)' <<<"$headers" || { echo "not GUI"; fail=1; }
allowed='^(KERNEL32|USER32|GDI32|ADVAPI32|COMCTL32|COMDLG32|SHELL32|WS2_32|bcrypt|msvcrt)\.(dll|DLL)$'
while read -r dll; do
    echo "imports $dll"
    [[ $dll =~ $allowed ]] || { echo "not a system DLL: $dll"; fail=1; }
done < <(sed -n 's/^\s*DLL Name: //p' <<<"$headers")
exit $fail
