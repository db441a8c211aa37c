#!/usr/bin/env bash
# One table of LUMITEL.INI cases, read through lumitel-cli --settings: under
# Wine that is GetPrivateProfileStringW and GetPrivateProfileIntW, natively
# the tool's own reader. Both must give the results of the table.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/lib.sh"

long=$(printf 'A%.0s' $(seq 300))
# name|file (printf format)|Header read|GADual read
while IFS='|' read -r name content header gadual; do
    [[ -z $name || $name == \#* ]] && continue
    file=$work/$name.ini
    printf "${content//@LONG@/$long}" >"$file"
    # utf16le_..., utf16be_...: the same text saved as UTF-16 with its byte-order mark.
    case $name in
        utf16le_*) { printf '\xFF\xFE'; iconv -f UTF-8 -t UTF-16LE "$file"; } >"$file.16" && mv "$file.16" "$file" ;;
        utf16be_*) { printf '\xFE\xFF'; iconv -f UTF-8 -t UTF-16BE "$file"; } >"$file.16" && mv "$file.16" "$file" ;;
    esac
    out=$(run encode --settings "$(winpath "$file")" --summary 0/0 10 1)
    summary=${out%%$NL*}
    code=${out#*$NL}
    got_header=${code%% 000E 0000 *}
    got_gadual=0
    [[ $summary == "GA: 00/0000 "* ]] && got_gadual=1
    want_header=${header//@LONG@/${long:0:254}}
    [[ $want_header == @EMPTY@ ]] && want_header=
    [[ $got_header == "$want_header" ]] || fail "$name: Header [$got_header], not [$want_header]"
    [[ $got_gadual == "$gadual" ]] || fail "$name: GADual read as $got_gadual, not $gadual"
done <<'CASES'
plain|[Settings]\r\nGADual=1\r\n[CODEGEN]\r\nHeader=1111 2222\r\n|1111 2222|1
utf8_bom|\xEF\xBB\xBF[CODEGEN]\r\nHeader=1111 2222\r\n[Settings]\r\nGADual=1\r\n|1111 2222|1
bom_then_settings|\xEF\xBB\xBF[Settings]\r\nGADual=1\r\n|0000 006D|1
section_twice|[CODEGEN]\r\nOther=1\r\n[Settings]\r\nGADual=1\r\n[CODEGEN]\r\nHeader=3333 4444\r\n|0000 006D|1
section_twice_case|[codegen]\r\nHeader=5555 6666\r\n[CODEGEN]\r\nHeader=7777 8888\r\n|5555 6666|0
key_twice|[CODEGEN]\r\nHeader=1111 2222\r\nHeader=3333 4444\r\n|1111 2222|0
blanks_around|[ CODEGEN ]\r\n  Header  =   1111 2222   \r\n\t[Settings]\r\nGADual = 1\r\n|1111 2222|1
comment_line|[CODEGEN]\r\n;Header=9999 9999\r\nHeader=1111 2222\r\n|1111 2222|0
comment_after|[CODEGEN]\r\nHeader=1111 2222 ; a note\r\n|1111 2222 ; a note|0
no_final_newline|[Settings]\r\nGADual=1\r\n[CODEGEN]\r\nHeader=1111 2222|1111 2222|1
lf_only|[Settings]\nGADual=1\n[CODEGEN]\nHeader=1111 2222\n|1111 2222|1
quoted|[CODEGEN]\r\nHeader="1111 2222"\r\n|1111 2222|0
empty_value|[CODEGEN]\r\nHeader=\r\n|@EMPTY@|0
no_equals|[CODEGEN]\r\nHeader\r\n|0000 006D|0
before_any_section|Header=1111 2222\r\nGADual=1\r\n[CODEGEN]\r\n|0000 006D|0
very_long|[CODEGEN]\r\nHeader=@LONG@\r\n|@LONG@|0
gadual_text|[Settings]\r\nGADual=abc\r\n|0000 006D|0
gadual_digits_then_text|[Settings]\r\nGADual=2x\r\n|0000 006D|1
utf16le_plain|[Settings]\r\nGADual=1\r\n[CODEGEN]\r\nHeader=1111 2222\r\n|1111 2222|1
utf16le_umlaut_comment|; K\xC3\xBCche \xE2\x82\xAC\r\n[CODEGEN]\r\nHeader=3333 4444\r\n|3333 4444|0
utf16be_plain|[Settings]\r\nGADual=1\r\n[CODEGEN]\r\nHeader=5555 6666\r\n|5555 6666|1
CASES
finish "settings"
