#!/usr/bin/env bash
# The installer as a Windows user meets it, in a Wine prefix of this test's
# own: a silent install; the files, the Start-menu shortcut, the uninstall
# entry and nothing else in the registry; the installed program started and
# a code made through its dialog; an update that keeps the user's settings;
# a silent uninstall, waited for, and nothing of Lumitel left afterwards.
set -uo pipefail
setup=$1 driver=$2 version=$3 publisher=$4 stage=$5 prefix=$6 wine_run=$7 holder=$8
export WINEPREFIX=$prefix
# Shortcuts in the Start menu would otherwise become menu entries of the host.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
run() { "$wine_run" "$@" </dev/null; }
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/main_caption.sh"
caption=$(lumitel_caption_pattern) || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

drive=$prefix/drive_c
folder="$drive/Program Files/Lumitel"
windows_folder='C:\Program Files\Lumitel'
shortcut="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Lumitel.lnk"
windows_shortcut='C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Lumitel.lnk'
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumitel'
installed=(Lumitel.exe LumitelKey.dll lumitel-cli.exe Lumitel-de.chm Lumitel-en.chm LUMITEL.INI
    README.txt LICENSE.txt NOTICES.txt)

leftovers() {
    local left=()
    [[ -e $folder ]] && left+=("$folder")
    [[ -e $shortcut ]] && left+=("$shortcut")
    run reg query "$key" >/dev/null 2>&1 && left+=("$key")
    echo "${left[*]}"
}
# The machine's and the user's software settings, one line for each key and
# each value (with its key), without Wine's own state under Software\Wine.
settings() {
    local file
    for hive in HKLM HKCU; do
        file=$(mktemp)
        run reg export "$hive\\Software" "Z:${file//\//\\}" /y >/dev/null 2>&1
        iconv -f UTF-16 -t UTF-8 "$file" | tr -d '\r' |
            awk '/^\[/ { key = $0; if (key !~ /^\[HKEY_CURRENT_USER\\Software\\Wine[]\\]/) print key; next }
                 /./ && key !~ /^\[HKEY_CURRENT_USER\\Software\\Wine[]\\]/ { print key $0 }'
        rm -f "$file"
    done
}

# A run cut short may have left an installation: start from a new prefix.
if [[ -d $prefix && -n $(leftovers) ]]; then
    echo "leftovers of an earlier run: making the prefix anew"
    wineserver -k 2>/dev/null
    rm -rf "$prefix"
fi
# Whatever happens, no installation stays behind for the next run.
cleanup() {
    if [[ -n $(leftovers) ]]; then
        wineserver -k 2>/dev/null
        rm -rf "$prefix"
    fi
}
trap cleanup EXIT

before=$(settings) # the first run makes the prefix

echo "== silent install"
run "$setup" /S || fail "the installer's exit code $?"
listed=$(cd "$folder" 2>/dev/null && ls | sort | tr '\n' ' ')
[[ $listed == "LICENSE.txt LUMITEL.INI Lumitel-de.chm Lumitel-en.chm Lumitel.exe LumitelKey.dll NOTICES.txt README.txt Uninstall.exe lumitel-cli.exe " ]] ||
    fail "installed files: $listed"
for file in "${installed[@]}"; do
    cmp -s "$stage/$file" "$folder/$file" || fail "$file is not the packaged one"
done
[[ -f $shortcut ]] || fail "no shortcut $shortcut"
entry='[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumitel]'
after=$(settings)
added=$(diff <(echo "$before") <(echo "$after") | sed -n 's/^> //p')
unexpected=$(echo "$added" | grep -vxF "$entry" | grep -vF "$entry\"" | grep -v '^$')
[[ -z $unexpected ]] || fail "the installer wrote more settings: $unexpected"
[[ $(echo "$added" | grep -cF "$entry\"") == 10 ]] || fail "uninstall entry: $added"
diff <(echo "$before") <(echo "$after") | grep -q '^< ' && fail "the installer changed settings"

echo "== the installed program, its shortcut, entry and version"
run "$driver" --program="$windows_folder\\Lumitel.exe" --shortcut="$windows_shortcut" \
    --installer="$setup" --version="$version" --publisher="$publisher" \
    --gtest_filter='Program.*:Installed.*:Installer.*' || fail "the installed program"

# The running copies of the uninstaller in this prefix: Uninstall.exe starts
# one from the temporary folder ("...\\~nsuA.tmp\\Un.exe /S _?=FOLDER", its
# command line as Wine shows it) and returns at once.
uninstaller_copies() {
    local pid
    for pid in $(pgrep -f '~nsu.*\.tmp.* _\?=' || true); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$prefix" && echo "$pid"
    done
}

# The installed Lumitel started in the background, its dialog waited for.
start_lumitel() {
    "$wine_run" "$windows_folder\\Lumitel.exe" </dev/null >/dev/null 2>&1 &
    lumitel=$!
    for _ in $(seq 100); do
        xdotool search --name "$caption" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "the installed Lumitel shows no dialog"
}
# That it has ended, given a few seconds.
lumitel_ended() {
    for _ in $(seq 50); do
        kill -0 "$lumitel" 2>/dev/null || return 0
        sleep 0.1
    done
    kill "$lumitel" 2>/dev/null
    return 1
}

echo "== an update, while Lumitel runs, closes it and keeps the settings file"
printf '[Settings]\r\nGADual=1\r\n' >"$folder/LUMITEL.INI"
start_lumitel
run "$setup" /S || fail "the update's exit code $?"
lumitel_ended || fail "Lumitel still runs after the silent update"
[[ $(cat "$folder/LUMITEL.INI") == $'[Settings]\r\nGADual=1\r' ]] || fail "LUMITEL.INI replaced"
for file in Lumitel.exe LumitelKey.dll lumitel-cli.exe; do
    cmp -s "$stage/$file" "$folder/$file" || fail "$file not updated"
done

echo "== a Lumitel that does not close: the silent update fails and changes nothing"
rm "$folder/README.txt"
"$wine_run" "$holder" 60 </dev/null >/dev/null 2>&1 &
holding=$!
sleep 1
run "$setup" /S
code=$?
[[ $code == 2 ]] || fail "the update's exit code $code while Lumitel cannot close, not 2"
[[ -e $folder/README.txt ]] && fail "the refused update wrote files"
run "$windows_folder\\Uninstall.exe" /S
# Its copy waits up to 10 s for Lumitel to end, then gives up. The holder
# outlives it: a copy still waiting when the holder ends would uninstall,
# side by side with the update below.
for _ in $(seq 50); do [[ -n $(uninstaller_copies) ]] && break; sleep 0.1; done
[[ -n $(uninstaller_copies) ]] || fail "the uninstaller's copy did not wait for Lumitel"
for _ in $(seq 300); do [[ -z $(uninstaller_copies) ]] && break; sleep 0.1; done
[[ -z $(uninstaller_copies) ]] && echo "the uninstaller's copy has given up" ||
    fail "the uninstaller's copy still runs after 30 s"
[[ -e $folder/Lumitel.exe ]] || fail "the refused uninstallation removed files"
kill "$holding" 2>/dev/null
wait "$holding" 2>/dev/null
run "$setup" /S || fail "the update's exit code $? once Lumitel has ended"
[[ -e $folder/README.txt ]] || fail "the update after the refusal did not install"

echo "== silent uninstall, while Lumitel runs"
start_lumitel
# The uninstaller copies itself to the temporary folder, starts the copy and
# returns at once; the copy does the work.
run "$windows_folder\\Uninstall.exe" /S || fail "the uninstaller's exit code $?"
for _ in $(seq 300); do
    [[ -z $(leftovers) ]] && break
    sleep 0.1
done
wineserver -w # the copy has ended
lumitel_ended || fail "Lumitel still runs after the silent uninstallation"
left=$(leftovers)
[[ -z $left ]] || fail "left after uninstalling: $left"
# The copy is deleted at the next restart, as on Windows.
run wineboot -r >/dev/null 2>&1
wineserver -w
copies=$(find "$drive/users" -ipath '*/temp/*' -type f -iname '*.exe' 2>/dev/null)
[[ -z $copies ]] || fail "uninstaller copies left after a restart: $copies"
changed=$(diff <(echo "$before") <(settings))
[[ -z $changed ]] || fail "settings not as before the installation: $changed"

((failures == 0)) && echo "installer: all passed"
exit $((failures > 0))
