# Sourced by the scripts that run a test driver under Wine (tests/dialog,
# tests/placement, tests/project): the runner the build writes, the
# language switch's registry key and its values, and no crash dialog.
run=${LUMITEL_WINE_RUN:?set by CTest or the caller}
key='HKLM\Software\Korvanta\KorvantaLanguageSwitch'

clear_switch() { "$run" reg delete "$key" /f >/dev/null 2>&1 || true; }
# value NAME TYPE DATA
value() { "$run" reg add "$key" /v "$1" /t "$2" /d "$3" /f >/dev/null 2>&1; }
# A crash ends the run with a report instead of a dialog that waits forever.
"$run" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
