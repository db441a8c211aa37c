#!/usr/bin/env bash
# The manual page held against lumitel-cli's own help: every command that
# the help lists (subcommands of subcommands too) has its section, with its
# description, its usage naming the help's positionals in their order, and
# each option and positional with the help's words for it, right after its
# name. The page renders without a single groff warning.
#
# Usage: manual_test.sh LUMITEL-CLI [MANUAL-PAGE]   (none: the installed page)
set -uo pipefail
cli=$1 page=${2:-}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
render() { # WIDTH [warnings]
    if [[ -n $page ]]; then MANWIDTH=$1 man $2 -E UTF-8 -l -Tutf8 -Z "$page" >/dev/null
    else MANWIDTH=$1 man $2 -E UTF-8 -Tutf8 -Z lumitel-cli >/dev/null; fi
}
text() {
    if [[ -n $page ]]; then MANWIDTH=1000 man -E UTF-8 -l -P cat "$page"
    else MANWIDTH=1000 man -E UTF-8 -P cat lumitel-cli; fi
}
# One line, blanks collapsed: what a reader sees, whatever the line breaks.
flat() { tr '\n' ' ' | tr -s ' '; }
# TEXT holds FIRST and, somewhere after it, SECOND.
holds_in_order() {
    awk -v first="$2" -v second="$3" '{ at = index($0, first); exit !(at && index(substr($0, at + length(first)), second)) }' <<<"$1"
}

# As lintian asks (man at 120 columns), and groff at 80. (man at exactly 80
# formats as for a cat page, in pages, where tbl warns of a text block at a
# page's foot that a reader never sees.)
warnings=$(render 120 --warnings 2>&1)
[[ -z $warnings ]] || fail "man --warnings: $warnings"
if [[ -n $page ]]; then
    warnings=$(preconv -e UTF-8 "$page" | tbl | groff -man -ww -z -rLL=80n -Tutf8 2>&1)
    [[ -z $warnings ]] || fail "groff warns at 80 columns: $warnings"
fi
manual=$(text 2>&1) || fail "man cannot show the page"
whole=$(flat <<<"$manual")
[[ $whole == *"NAME lumitel-cli - "* ]] || fail "no NAME line"
for section in SYNOPSIS DESCRIPTION COMMANDS "EXIT STATUS"; do
    grep -qx "$section" <<<"$manual" || fail "no $section section"
done
# The hidden --generate that wrote it: unknown forms are a usage error,
# output that cannot be written a failure, and it stays out of the help.
"$cli" --generate manual >/dev/null 2>"${TMPDIR:-/tmp}/generate.$$"
[[ $? == 2 && $(cat "${TMPDIR:-/tmp}/generate.$$") == "lumitel-cli: --generate manual: expected man, markdown, html, complete-bash or complete-zsh" ]] ||
    fail "--generate manual: $(cat "${TMPDIR:-/tmp}/generate.$$")"
if [[ -w /dev/full ]]; then
    "$cli" --generate man >/dev/full 2>/dev/null
    (($? == 1)) || fail "--generate man >/dev/full did not fail with exit code 1"
fi
rm -f "${TMPDIR:-/tmp}/generate.$$"
"$cli" --help | grep -q -- --generate && fail "--generate shows in the help"
[[ $whole == *--generate* ]] && fail "--generate is in the manual page"

# The commands the help lists, depth first: "encode", "ccf set".
commands=()
list_commands() { # PREFIX...
    local sub
    while read -r sub; do
        commands+=("${*:+$* }$sub")
        list_commands "$@" "$sub"
    done < <("$cli" "$@" --help | tr -d '\r' | sed -n '/^Subcommands:/,/^$/p' | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p')
}
list_commands
((${#commands[@]} >= 10)) || fail "the help lists only ${#commands[@]} commands: ${commands[*]}"

descriptions=()
for command in "${commands[@]}"; do
    descriptions+=("$("$cli" $command --help | tr -d '\r' | head -1)")
done

# A command's section: from its description, which the page states once,
# to the next command's (or the exit status).
for i in "${!commands[@]}"; do
    command=${commands[i]}
    description=${descriptions[i]}
    help=$("$cli" $command --help | tr -d '\r')
    next=${descriptions[i + 1]:-EXIT STATUS}
    section=$(awk -v from=" $description. " -v to=" $next" '{
        at = index($0, from); if (!at) exit 1
        rest = substr($0, at + length(from)); end = index(rest, to)
        print end ? substr(rest, 1, end - 1) : rest }' <<<"$whole") ||
        { fail "$command: the page lacks its description \"$description\""; continue; }
    # The usage, in the synopsis and above the description, names the
    # positionals in order (a command with subcommands has one per subcommand).
    if ! grep -q '^Subcommands:' <<<"$help"; then
        positionals=$(sed -n '/^Positionals:/,/^$/p' <<<"$help" | sed -n 's/^  \([^ ]\{1,\}\) .*/\1/p')
        usage=$(grep -m1 "^ *lumitel-cli $command " <<<"$manual" | flat)
        [[ -n $usage ]] || fail "$command: no usage in the synopsis"
        # Word by word, "[FILE]" and "CODE..." read as FILE and CODE.
        awk -v usage="$usage" 'BEGIN { n = split(usage, word, " "); i = 0 }
            /./ { do { i++; gsub(/[][]/, "", word[i]); sub(/\.\.\.$/, "", word[i]) } while (i <= n && word[i] != $0)
              if (i > n) exit 1 }' <<<"$positionals" ||
            fail "$command: the usage '$usage' does not name $(tr '\n' ' ' <<<"$positionals")in order"
    fi
    # Each option and positional with its description, as the help words them.
    while IFS= read -r line; do
        [[ $line =~ ^\ \ ([^ ].*) ]] || continue
        entry=${BASH_REMATCH[1]}
        name=${entry%% *}
        [[ $name == -h,--help ]] && continue
        # CLI11 starts a description in column 31, or below a longer name.
        if [[ ${line:29:1} == " " && -n ${line:30:1} && ${line:30:1} != " " ]]; then
            head=${line:2:27} words=${line:30}
        else
            head=$entry
            words=$(grep -A1 -xF -- "  $entry" <<<"$help" | tail -1 | sed 's/^ *//')
        fi
        term=${name//,/, }
        holds_in_order "$section" "$term" "$words" || fail "$command: $name is not in its section with \"$words\""
        # The values a choice names, each in the section too.
        if [[ $head =~ :\{([^}]*)\} ]]; then
            for value in ${BASH_REMATCH[1]//,/ }; do
                holds_in_order "$section" "$term" "$value" || fail "$command: $name's value $value is not in its section"
            done
        fi
    done < <(sed -n '/^\(Positionals\|Options\):/,/^$/p' <<<"$help" | grep -v '^ \{20,\}')
done

((failures == 0)) || { echo "$failures failure(s)"; exit 1; }
echo "ok: ${#commands[@]} commands"
