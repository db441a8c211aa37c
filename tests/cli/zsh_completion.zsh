# The zsh completion as zsh itself offers it: an interactive zsh on a
# pseudo-terminal (zpty), compinit, Tab pressed twice after a command line;
# what the listing shows is checked. Run by completion_test.sh.
#
# Usage: zsh -f zsh_completion.zsh FOLDER-OF-_lumitel-cli|installed FOLDER-OF-lumitel-cli
zmodload zsh/zpty || { print "FAIL: no zsh/zpty"; exit 1 }
folder=$1 bin=$2
failures=0
extra=
[[ $folder == installed ]] || extra="fpath=(${(q)folder} \$fpath);"
zpty shell 'zsh -f -i'
zpty -w shell "PS1='READY> '; $extra path=(${(q)bin} \$path); autoload -Uz compinit; compinit -u -D; zstyle ':completion:*' menu no; unsetopt beep"

# Tab twice after LINE; true once the screen shows every WORD (10 s at most).
offers() {
    local line=$1 out= chunk start=$SECONDS word missing
    shift
    zpty -w -n shell $'\C-u'"$line"$'\t\t'
    while (( SECONDS - start < 10 )); do
        zpty -rt shell chunk && out+=$chunk
        missing=0
        for word in "$@"; do [[ $out == *$word* ]] || missing=1; done
        (( missing )) || return 0
        sleep 0.1
    done
    print -r -- "FAIL: zsh: '$line<Tab>' shows not all of: $*"
    print -r -- "${out//$'\e'/^[}" | tail -c 600
    failures=$(( failures + 1 ))
}
sleep 0.5
offers 'lumitel-cli e' 'encode  -- Make the Pronto code' 'ets     -- Make the codes'
offers 'lumitel-cli encode --format ' pronto raw lirc globalcache broadlink flipper esphome
offers 'lumitel-cli ccf s' 'lumitel-cli ccf set'
offers 'lumitel-cli types --l' '--lang'
zpty -d shell
(( failures == 0 ))
