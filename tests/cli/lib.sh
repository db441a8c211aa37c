# Sourced by the lumitel-cli tests. The arguments are the command that runs
# the tool: its path, or build/win32/wine-run and the .exe under Wine.
set -u
cli=("$@")
((${#cli[@]})) || { echo "usage: $0 LUMITEL-CLI-COMMAND..."; exit 2; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
wine=0
[[ ${cli[0]} == *wine-run ]] && wine=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
NL=$'\n'

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run ARGS...: the tool's stdout; its stderr goes to $work/stderr. Under
# Wine the text mode's CR LF is made LF again; run_raw keeps the bytes.
run_raw() {
    "${cli[@]}" "$@" 2>"$work/stderr.raw"
    local rc=$?
    if ((wine)); then tr -d '\r' <"$work/stderr.raw" >"$work/stderr"; else cp "$work/stderr.raw" "$work/stderr"; fi
    return $rc
}
run() {
    run_raw "$@" >"$work/stdout.raw"
    local rc=$?
    if ((wine)); then tr -d '\r' <"$work/stdout.raw"; else cat "$work/stdout.raw"; fi
    return $rc
}

# The path the tool is to be given for a file here.
winpath() {
    if ((wine)); then
        (source "$root/tools/wine-env.sh" && winepath -w "$1" 2>/dev/null | tr -d '\r')
    else
        printf '%s\n' "$1"
    fi
}

# expect CODE STDOUT -- ARGS...: exit code and exact stdout (newlines kept).
expect() {
    local code=$1 out=$2
    shift 3
    local got rc
    got=$(run "$@"; echo "#$?")
    rc=${got##*#}
    got=${got%#*}
    [[ $rc == "$code" ]] || fail "exit $rc, not $code: $*  (stderr: $(cat "$work/stderr"))"
    [[ $got == "$out" ]] || fail "stdout of $*:$NL got: [$got]${NL}want: [$out]"
}

# expect_error CODE TEXT ARGS...: that exit code, and exactly one line on
# stderr (or $lines, when set) that holds TEXT.
expect_error() {
    local code=$1 text=$2
    shift 2
    run "$@" >/dev/null
    local rc=$?
    [[ $rc == "$code" ]] || fail "exit $rc, not $code: $*"
    [[ $(wc -l <"$work/stderr") == "${lines:-1}" ]] ||
        fail "not ${lines:-1} line(s) on stderr: $* :: $(cat "$work/stderr")"
    grep -qF -- "$text" "$work/stderr" || fail "stderr of $* lacks '$text': $(cat "$work/stderr")"
}

# expect_lines WHAT TEXT LINE...: each LINE stands in TEXT as a whole line.
expect_lines() {
    local what=$1 text=$2 line
    shift 2
    for line in "$@"; do
        grep -qxF -- "$line" <<<"$text" || fail "$what lacks [$line]:$NL$text"
    done
}

# Wine makes its prefix on first use; do it before anything else runs.
((wine)) && { run --version >/dev/null || fail "--version under Wine"; }
work_win=$(winpath "$work")

finish() {
    if ((failures)); then echo "$failures failure(s)"; exit 1; fi
    echo "$1: all checks passed"
}
