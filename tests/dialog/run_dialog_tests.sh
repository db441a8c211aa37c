#!/usr/bin/env bash
# Runs the dialog driver against the real Lumitel.exe under Wine.
#   dialog:    every test, no language switch (English in this prefix)
#   languages: the language switch's registry values, case by case, and
#              the screenshots of both languages
#   startup:   bad input at the start: switch values of every type and size,
#              broken settings files, the deepest program folders
#   sendvia:   "Send via" through the real menu to the stand-ins of
#              tests/senders (started here, on 127.0.0.1), in both languages
#   windows:   F1 through a stand-in of the HTML Help control, the real
#              program and hook library in folders named in any letters,
#              and the texts under a code page other than 1252
set -euo pipefail
mode=$1 driver=$2 program=$3 fakes=$4 shots=$5 keylib=${6:-} standin=${7:-}
source "$(dirname "${BASH_SOURCE[0]}")/../common/wine_driver.sh"
drive() { "$run" "$driver" --program="$program" --fakes="$fakes" "$@" </dev/null; }
trap clear_switch EXIT

case $mode in
dialog)
    clear_switch
    drive --language=English --gtest_filter='-Screenshot.*:*Input.*:HtmlHelp.*:*UnicodeFolder.*:CodePage.*:SendVia.*'
    ;;
startup)
    clear_switch
    drive --language=English --gtest_filter='*Input.*'
    ;;
sendvia)
    # Each stand-in ends by itself after two minutes at the latest.
    here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
    work=$(mktemp -d)
    pids=()
    trap 'clear_switch; kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
    start() {  # NAME SCRIPT ARGS...
        local name=$1 script=$2
        shift 2
        node "$here/../senders/$script" --record "$work/$name.jsonl" --time-limit 120 "$@" \
            >"$work/$name.out" 2>&1 </dev/null &
        pids+=($!)
    }
    port_of() {  # NAME: the port it prints once it listens
        for _ in $(seq 100); do
            grep -q '^port ' "$work/$1.out" 2>/dev/null && break
            sleep 0.05
        done
        sed -n 's/^port //p' "$work/$1.out"
    }
    start itach itach_standin.js
    start broadlink broadlink_standin.js --type 0x51da
    start silent itach_standin.js --mode silent
    itach=$(port_of itach) broadlink=$(port_of broadlink) silent=$(port_of silent)
    [[ -n $itach && -n $broadlink && -n $silent ]] || { echo "a stand-in did not start"; exit 1; }
    boxes=(--itach-port="$itach" --itach-record="$work/itach.jsonl"
        --broadlink-port="$broadlink" --broadlink-record="$work/broadlink.jsonl"
        --silent-port="$silent")
    failures=0
    clear_switch
    drive --language=English --gtest_filter='SendVia.*' "${boxes[@]}" || failures=$((failures + 1))
    value Language REG_DWORD 7
    value SubLanguage REG_DWORD 1
    drive --language=German --gtest_filter='SendVia.Each*' "${boxes[@]}" || failures=$((failures + 1))
    ((failures == 0))
    ;;
windows)
    # The stand-in takes the place of the system's hhctrl.ocx for the run,
    # and Wine is told to load it instead of its own.
    system32=$WINEPREFIX/drive_c/windows/system32
    here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
    "$run" cmd /c exit 0 >/dev/null 2>&1 || true  # the prefix exists
    work=$(mktemp -d)
    cp "$system32/hhctrl.ocx" "$work/hhctrl.ocx.system"
    trap 'clear_switch; cp "$work/hhctrl.ocx.system" "$system32/hhctrl.ocx"; rm -rf "$work"' EXIT
    cp "$standin" "$system32/hhctrl.ocx"
    export WINEDLLOVERRIDES='mscoree,mshtml=;hhctrl.ocx=n'
    export LUMITEL_HELP_LOG="Z:${work//\//\\}\\help.log"
    failures=0
    with_help() { drive --key="$keylib" --help-log="$LUMITEL_HELP_LOG" "$@"; }
    clear_switch
    with_help --language=English --gtest_filter='HtmlHelp.*:*UnicodeFolder.*' ||
        failures=$((failures + 1))
    value Language REG_DWORD 7
    value SubLanguage REG_DWORD 1
    with_help --language=German --gtest_filter='HtmlHelp.F1*' || failures=$((failures + 1))
    clear_switch
    # Japanese: code page 932 has another letter where 1252 has the degree
    # sign. wine-run pins the locale, so Wine is called here directly.
    (
        source "$here/../../tools/wine-env.sh"
        export LANG=ja_JP.UTF-8
        wine "$driver" --program="$program" --language=English --gtest_filter='CodePage.*' </dev/null
    ) || failures=$((failures + 1))
    ((failures == 0))
    ;;
languages)
    mkdir -p "$shots"
    failures=0
    # language sublanguage expected; "-" leaves a value out. Decimal data:
    # 65543 is 0x10007, 1031 is 0x0407.
    while read -r language sublanguage expected; do
        clear_switch
        [[ $language == - ]] || value Language REG_DWORD "$language"
        [[ $sublanguage == - ]] || value SubLanguage REG_DWORD "$sublanguage"
        echo "== Language=$language SubLanguage=$sublanguage: $expected"
        drive --language="$expected" --gtest_filter='Language.*' --gtest_brief=1 ||
            failures=$((failures + 1))
    done <<'CASES'
- - English
7 1 German
9 1 English
0 1 English
7 0 German
65543 1 German
1031 0 German
7 2 German
9 2 English
0 0 English
7 - English
- 1 English
25 1 English
CASES
    # Whatever the values' type, their first four bytes are the number.
    clear_switch
    value Language REG_BINARY 07
    value SubLanguage REG_BINARY 0100
    echo "== Language, SubLanguage as REG_BINARY 07, 01 00: German"
    drive --language=German --gtest_filter='Language.*' --gtest_brief=1 || failures=$((failures + 1))
    value Language REG_BINARY 0700000000
    echo "== Language as 5 bytes of REG_BINARY: English"
    drive --language=English --gtest_filter='Language.*' --gtest_brief=1 || failures=$((failures + 1))
    # As reg add types texts: their bytes are the number ('7' is 0x37), not
    # the number they spell. A short Language leaves SubLanguage its 4 bytes.
    clear_switch
    value Language REG_SZ 7
    value SubLanguage REG_SZ 1
    echo "== Language, SubLanguage as REG_SZ \"7\", \"1\": English"
    drive --language=English --gtest_filter='Language.*' --gtest_brief=1 || failures=$((failures + 1))
    value Language REG_BINARY 0700
    value SubLanguage REG_DWORD 1
    echo "== Language as REG_BINARY 07 00, SubLanguage REG_DWORD 1: German"
    drive --language=German --gtest_filter='Language.*' --gtest_brief=1 || failures=$((failures + 1))

    # Screenshots after a code, in both languages.
    clear_switch
    drive --language=English --gtest_filter='Screenshot.*' --screenshots="$shots" ||
        failures=$((failures + 1))
    value Language REG_DWORD 7
    value SubLanguage REG_DWORD 1
    drive --language=German --gtest_filter='Screenshot.*:StartUp.WithoutSettingsFile' \
        --screenshots="$shots" || failures=$((failures + 1))
    echo "screenshots in $shots"
    ((failures == 0))
    ;;
esac
