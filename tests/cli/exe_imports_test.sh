#!/usr/bin/env bash
# lumitel-cli.exe is a 32-bit program that needs no DLL of mingw's: system
# DLLs only (WS2_32 and BCRYPT for send and learn).
set -u
objdump=${1:?objdump} exe=${2:?lumitel-cli.exe}
headers=$("$objdump" -p "$exe") || exit 1
grep -q 'file format pei-i386' <<<"$headers" || { echo "FAIL: not a 32-bit program"; exit 1; }
dlls=$(grep 'DLL Name:' <<<"$headers" | awk '{print tolower($3)}' | sort -u)
echo "imports: $(tr '\n' ' ' <<<"$dlls")"
bad=$(grep -vxE 'kernel32\.dll|msvcrt\.dll|user32\.dll|advapi32\.dll|ws2_32\.dll|bcrypt\.dll|api-ms-win-crt-[a-z0-9-]+\.dll' <<<"$dlls")
[[ -z $bad ]] || { echo "FAIL: needs $bad"; exit 1; }
echo "lumitel-cli.exe: linked statically"
