#!/usr/bin/env bash
# The dialog laid out from its template at 96 and 144 DPI (100 and 150 %),
# in both languages, in a Wine prefix of this test's own; a screenshot of
# each into the screenshot folder.
set -uo pipefail
driver=$1 program=$2 version=$3 prefix=$4 wine_run=$5 shots=$6
export WINEPREFIX=$prefix
run() { "$wine_run" "$@" </dev/null; }
desktop='HKCU\Control Panel\Desktop'
switch='HKLM\Software\Korvanta\KorvantaLanguageSwitch'
failures=0
mkdir -p "$shots"

restore() {
    run reg add "$desktop" /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
    run reg delete "$switch" /f >/dev/null 2>&1
}
trap restore EXIT

# dpi language primary-language
while read -r dpi language primary; do
    echo "== $language at $dpi DPI"
    # Read by every Wine process at its start.
    run reg add "$desktop" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    run reg add "$switch" /v Language /t REG_DWORD /d "$primary" /f >/dev/null 2>&1
    run reg add "$switch" /v SubLanguage /t REG_DWORD /d 1 /f >/dev/null 2>&1
    run "$driver" --program="$program" --version="$version" --language="$language" \
        --screenshots="$shots" --gtest_filter='Dpi.*' || failures=$((failures + 1))
done <<'CASES'
96 English 9
96 German 7
144 English 9
144 German 7
CASES
echo "screenshots in $shots"
((failures == 0))
