#!/usr/bin/env bash
# The portable zip as a Windows user meets it: its nine files, flat; the
# programs exactly as built; the texts in Windows line ends; unpacked into a
# folder of its own, the program started there (with LumitelKey.dll beside
# it, making codes, reading its sample settings), and lumitel-cli.exe too.
set -uo pipefail
zip=$1 driver=$2 version=$3
built=("$4" "$5" "$6")  # Lumitel.exe LumitelKey.dll lumitel-cli.exe
run=${LUMITEL_WINE_RUN:?set by the test registration}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[[ $(basename "$zip") == "Lumitel-$version.zip" ]] || fail "name $(basename "$zip")"
listed=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
[[ $listed == "LICENSE.txt LUMITEL.INI Lumitel-de.chm Lumitel-en.chm Lumitel.exe LumitelKey.dll NOTICES.txt README.txt lumitel-cli.exe " ]] ||
    fail "files in the zip: $listed"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folder=$work/Lumitel-$version # as Explorer's "Extract all" names it
unzip -q "$zip" -d "$folder" || fail "unzip"
for file in "${built[@]}"; do
    cmp -s "$file" "$folder/$(basename "$file")" || fail "$(basename "$file") is not the built one"
done

# Windows line ends on every line, and nothing but comments, sections and
# keys in the settings.
for text in README.txt LUMITEL.INI LICENSE.txt NOTICES.txt; do
    lines=$(wc -l <"$folder/$text")
    crlf=$(grep -c $'\r$' "$folder/$text")
    ((lines > 0 && lines == crlf)) || fail "$text: $crlf of $lines lines end in CR LF"
    [[ $(tail -c2 "$folder/$text" | od -An -c | tr -d ' ') == '\r\n' ]] || fail "$text: last line"
done
head -1 "$folder/README.txt" | grep -qx $'Lumitel '"$version"$'\r' || fail "README.txt title"
for topic in F5 GADual Header KorvantaLanguageSwitch SubLanguage Uninstall; do
    grep -q "$topic" "$folder/README.txt" || fail "README.txt does not mention $topic"
done
# The project's licence, word for word.
license=$(dirname "${BASH_SOURCE[0]}")/../../LICENSE
tr -d '\r' <"$folder/LICENSE.txt" | cmp -s - "$license" || fail "LICENSE.txt is not the project's LICENSE"
grep -q "^Copyright (c) 2026 The Lumitel developers"$'\r$' "$folder/LICENSE.txt" || fail "LICENSE.txt: no copyright line"
grep -q "LICENSE.txt" "$folder/README.txt" || fail "README.txt does not name LICENSE.txt"
# The notices of the libraries lumitel-cli.exe holds: the Debian package's.
tr -d '\r' <"$folder/NOTICES.txt" | cmp -s - "$(dirname "$license")/package/copyright" ||
    fail "NOTICES.txt is not package/copyright"
for notice in 'Files: CLI/\*' 'Files: nlohmann/\*' 'Redistributions in binary form must reproduce'; do
    grep -q "$notice" "$folder/NOTICES.txt" || fail "NOTICES.txt lacks: $notice"
done
odd=$(grep -vE $'^(;.*|\\[[A-Za-z]+\\]|[A-Za-z]+=[^;]*|)\r$' "$folder/LUMITEL.INI")
[[ -z $odd ]] || fail "LUMITEL.INI: lines that are no comment, section or key: $odd"

"$run" "$driver" --program="$folder/Lumitel.exe" --version="$version" \
    --gtest_filter='Program.*' </dev/null || fail "the unpacked program"

# lumitel-cli.exe beside it reads the same settings file.
cli=$(cd "$folder" && "$run" lumitel-cli.exe encode --settings LUMITEL.INI --summary 1/2/3 5001 20,5 |
    tr -d '\r')
expected_code=$(cd "$folder" && "$run" lumitel-cli.exe encode 1/2/3 5001 20,5 | tr -d '\r')
[[ $cli == "GA: 01/2/003 - Bits: 16 - Data: [010C]"$'\n'"$expected_code" &&
    $expected_code == "0000 006D 0013 0000 "* ]] || fail "lumitel-cli.exe from the zip: $cli"
cli_version=$(cd "$folder" && "$run" lumitel-cli.exe --version | tr -d '\r')
[[ $cli_version == "lumitel-cli $version" ]] || fail "lumitel-cli.exe --version: $cli_version"

((failures == 0)) && echo "portable zip: all passed"
exit $((failures > 0))
