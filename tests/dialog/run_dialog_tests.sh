#!/usr/bin/env bash
# Runs the dialog driver against the real Lumitel.exe under Wine: the set-up
# a mode's suites need, then the driver once for each run given, each run
# LANGUAGE=FILTER (tests/dialog/CMakeLists.txt names them beside the
# suites). LANGUAGE is the language switch the run sets:
#   English:   no switch values (English in this prefix)
#   German:    Language 7, SubLanguage 1
#   Japanese:  no switch values, under a Japanese locale (code page 932)
#   Switch:    the switch's values case by case, each with the language the
#              program must show, and values of every registry type
# The modes:
#   plain:     nothing more
#   sendvia:   the stand-ins of tests/senders, started here on 127.0.0.1
#   windows:   a stand-in of the HTML Help control in the prefix, and the
#              real hook library
#   languages: the screenshots of both languages into SHOTS
# Usage: run_dialog_tests.sh MODE DRIVER PROGRAM FAKES SHOTS KEYLIB STANDIN RUN...
set -euo pipefail
mode=$1 driver=$2 program=$3 fakes=$4 shots=$5 keylib=$6 standin=$7
shift 7
runs=("$@")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../common/wine_driver.sh"

drive() { "$run" "$driver" --program="$program" --fakes="$fakes" "$@" </dev/null; }
cleanup() { clear_switch; }
trap cleanup EXIT

# What a mode adds to each run of the driver.
with_mode=()
case $mode in
plain) ;;
sendvia)
    # Each stand-in ends by itself after two minutes at the latest.
    work=$(mktemp -d)
    pids=()
    cleanup() {
        clear_switch
        kill "${pids[@]}" 2>/dev/null || true
        rm -rf "$work"
    }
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
    with_mode=(--itach-port="$itach" --itach-record="$work/itach.jsonl"
        --broadlink-port="$broadlink" --broadlink-record="$work/broadlink.jsonl"
        --silent-port="$silent")
    ;;
windows)
    # The stand-in takes the place of the system's hhctrl.ocx for the run,
    # and Wine is told to load it instead of its own. Replaced, not written
    # over: the file may be a hard link shared with other prefixes.
    system32=$WINEPREFIX/drive_c/windows/system32
    "$run" cmd /c exit 0 >/dev/null 2>&1 || true  # the prefix exists
    work=$(mktemp -d)
    cp "$system32/hhctrl.ocx" "$work/hhctrl.ocx.system"
    cleanup() {
        clear_switch
        cp --remove-destination "$work/hhctrl.ocx.system" "$system32/hhctrl.ocx"
        rm -rf "$work"
    }
    cp --remove-destination "$standin" "$system32/hhctrl.ocx"
    export WINEDLLOVERRIDES='mscoree,mshtml=;hhctrl.ocx=n'
    export LUMITEL_HELP_LOG="Z:${work//\//\\}\\help.log"
    with_mode=(--key="$keylib" --help-log="$LUMITEL_HELP_LOG")
    ;;
languages)
    mkdir -p "$shots"
    with_mode=(--screenshots="$shots")
    ;;
*)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac

# The language switch's values case by case, FILTER run for each.
switch_cases() {
    local filter=$1 failures=0 language sublanguage expected
    # language sublanguage expected; "-" leaves a value out. Decimal data:
    # 65543 is 0x10007, 1031 is 0x0407.
    while read -r language sublanguage expected; do
        clear_switch
        [[ $language == - ]] || value Language REG_DWORD "$language"
        [[ $sublanguage == - ]] || value SubLanguage REG_DWORD "$sublanguage"
        echo "== Language=$language SubLanguage=$sublanguage: $expected"
        drive --language="$expected" --gtest_filter="$filter" --gtest_brief=1 ||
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
    drive --language=German --gtest_filter="$filter" --gtest_brief=1 || failures=$((failures + 1))
    value Language REG_BINARY 0700000000
    echo "== Language as 5 bytes of REG_BINARY: English"
    drive --language=English --gtest_filter="$filter" --gtest_brief=1 || failures=$((failures + 1))
    # As reg add types texts: their bytes are the number ('7' is 0x37), not
    # the number they spell. A short Language leaves SubLanguage its 4 bytes.
    clear_switch
    value Language REG_SZ 7
    value SubLanguage REG_SZ 1
    echo "== Language, SubLanguage as REG_SZ \"7\", \"1\": English"
    drive --language=English --gtest_filter="$filter" --gtest_brief=1 || failures=$((failures + 1))
    value Language REG_BINARY 0700
    value SubLanguage REG_DWORD 1
    echo "== Language as REG_BINARY 07 00, SubLanguage REG_DWORD 1: German"
    drive --language=German --gtest_filter="$filter" --gtest_brief=1 || failures=$((failures + 1))
    ((failures == 0))
}

failures=0
for each in "${runs[@]}"; do
    language=${each%%=*} filter=${each#*=}
    case $language in
    English)
        clear_switch
        drive --language=English --gtest_filter="$filter" "${with_mode[@]}"
        ;;
    German)
        value Language REG_DWORD 7
        value SubLanguage REG_DWORD 1
        drive --language=German --gtest_filter="$filter" "${with_mode[@]}"
        ;;
    Japanese)
        # Code page 932 has another letter where 1252 has the degree sign.
        # wine-run pins the locale, so Wine is called here directly.
        clear_switch
        (
            source "$here/../../tools/wine-env.sh"
            export LANG=ja_JP.UTF-8
            wine "$driver" --program="$program" --language=English --gtest_filter="$filter" </dev/null
        )
        ;;
    Switch) switch_cases "$filter" ;;
    *)
        echo "unknown run $each" >&2
        false
        ;;
    esac || failures=$((failures + 1))
done
[[ $mode == languages ]] && echo "screenshots in $shots"
((failures == 0))
