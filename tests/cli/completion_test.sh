#!/usr/bin/env bash
# The shell completion as a user meets it, proven by what it offers: bash's
# COMPREPLY for command lines cut where Tab is pressed, held against
# lumitel-cli's own help (its commands, each command's options, the values
# a choice names), file names where a file goes; and zsh's listing after
# Tab for the commands, --format's values and an option.
#
# Usage: completion_test.sh LUMITEL-CLI BASH-COMPLETION [ZSH-COMPLETION]
#        BASH-COMPLETION "installed": bash-completion loads it by itself.
set -uo pipefail
cli=$1 bash_file=$2 zsh_file=${3:-}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [[ $bash_file == installed ]]; then
    # As an interactive shell finds it: bash-completion loads it on first use.
    source /usr/share/bash-completion/bash_completion
    __load_completion lumitel-cli || fail "bash-completion does not find lumitel-cli's completion"
else
    source "$bash_file"
fi
function=$(complete -p lumitel-cli 2>/dev/null | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
[[ -n $function ]] || { echo "FAIL: no completion for lumitel-cli"; exit 1; }

# What Tab offers after WORDS..., the last one the word being typed.
offers() {
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    "$function" lumitel-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}
expect() { # WANTED WORDS...
    local wanted=$1 got
    shift
    got=$(offers "$@")
    [[ $got == "$wanted" ]] || fail "lumitel-cli ${*:2}<Tab> offers '$got', not '$wanted'"
}
sorted() { tr ' ' '\n' | grep . | sort | tr '\n' ' '; }
help_commands() { "$cli" "$@" --help | tr -d '\r' | sed -n '/^Subcommands:/,/^$/p' | sed -n 's/^  \([a-z-]*\) .*/\1/p'; }
help_options() { "$cli" "$@" --help | tr -d '\r' | sed -n '/^Options:/,/^$/p' | grep -oE '^  -[^ ]+' | tr ',' '\n' | sed 's/^ *//'; }
help_choices() { "$cli" "$1" --help | tr -d '\r' | grep -oE "^  $2 [A-Z]+:\{[^}]*\}" | sed 's/.*{\(.*\)}/\1/' | tr ',' ' '; }

# The cases the issue names, then the help held against every command.
expect "encode ets " lumitel-cli e
expect "$(help_choices encode --format | sorted)" lumitel-cli encode --format ''
[[ $(offers lumitel-cli encode --format '') == *esphome* ]] || fail "--format offers no esphome"
expect "$(help_commands | sorted)" lumitel-cli ''
expect "--name --ng " lumitel-cli encode --n
expect "--repeat " lumitel-cli encode --header '0000 006D' --r
expect "raw " lumitel-cli batch --format = r         # bash splits "--format=r" at the "="
expect "--format=raw " lumitel-cli batch --format=r  # unless COMP_WORDBREAKS lacks "="
expect "auto " lumitel-cli decode --format a
expect "de en " lumitel-cli types --lang ''
expect "set " lumitel-cli ccf s
expect "--follow-alias " lumitel-cli ccf set --f
expect "--version " lumitel-cli --v
# File names where a file goes: an option's text value and a positional.
mkdir -p "$work/files" && touch "$work/files/LUMITEL.INI" "$work/files/rooms.csv"
(
    cd "$work/files" || exit 1
    expect "LUMITEL.INI " lumitel-cli encode --settings L
    expect "rooms.csv " lumitel-cli batch r
    ((failures == 0))
) || failures=$((failures + 1))

commands=0
while read -r command; do
    commands=$((commands + 1))
    expect "$(help_options $command | grep -- '^--' | sorted)" lumitel-cli $command --
    while read -r option; do
        choices=$(help_choices "$command" "$option")
        [[ -n $choices ]] && expect "$(sorted <<<"$choices")" lumitel-cli $command "$option" ''
    done < <(help_options $command)
    for sub in $(help_commands $command); do
        expect "$(help_options $command $sub | grep -- '^--' | sorted)" lumitel-cli $command $sub --
    done
done < <(help_commands)
((commands >= 7)) || fail "only $commands commands checked"

if [[ -n $zsh_file ]]; then
    zsh -n "$zsh_file" || fail "the zsh completion is not valid zsh"
    head -1 "$zsh_file" | grep -qx '#compdef lumitel-cli' || fail "the zsh completion lacks its #compdef line"
    for command in $(help_commands); do
        grep -q "_lumitel-cli_$command()" "$zsh_file" || fail "the zsh completion has no function for $command"
    done
    # zsh's own search path where the package put it; the built one's folder.
    where=$(dirname "$zsh_file")
    [[ $bash_file == installed ]] && where=installed
    zsh -f "$(dirname "${BASH_SOURCE[0]}")/zsh_completion.zsh" "$where" "$(dirname "$(command -v "$cli")")" ||
        fail "zsh does not offer what it should"
fi

((failures == 0)) || { echo "$failures failure(s)"; exit 1; }
echo "ok: $commands commands"
