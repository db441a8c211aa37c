#!/usr/bin/env bash
# The Debian package as a Linux user meets it, installed into this very
# system: lintian finds no error and no warning that docs/packaging.md does
# not list with its reason; dpkg -i installs it; the installed lumitel-cli runs
# and makes the built one's codes; man shows its page, held against its
# help; bash completes it as bash-completion loads it; dpkg -r leaves none
# of its files or folders behind, and the purge forgets it.
#
# It leaves the machine as it found it: a lumitel-cli that someone else
# installed stops the test (exit 77, skipped) before anything changes; one
# that a run cut short left behind (its mark in /var/lib/lumitel-deb-test)
# is purged first; whatever happens, the package is purged at the end. Runs
# one at a time (a lock), as root or through sudo without a password.
#
# Usage: deb_test.sh DEB BUILT-LUMITEL-CLI VERSION PACKAGING-MD TESTS-CLI-DIR
set -uo pipefail
deb=$1 built=$2 version=$3 packaging=$4 tests=$5
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
sudo=
if [[ $(id -u) != 0 ]]; then
    sudo -n true 2>/dev/null || { echo "SKIP: needs root or sudo without a password"; exit 77; }
    sudo="sudo -n"
fi
for tool in lintian dpkg man bash; do
    command -v $tool >/dev/null || { echo "FAIL: $tool is missing: run tools/setup.sh"; exit 1; }
done
[[ -f /usr/share/bash-completion/bash_completion ]] || { echo "FAIL: bash-completion is missing: run tools/setup.sh"; exit 1; }

mark=/var/lib/lumitel-deb-test
exec 9>/tmp/lumitel-deb-test.lock
flock 9
state() { dpkg-query -W -f='${db:Status-Status}' lumitel-cli 2>/dev/null; }
if [[ -n $(state) && $(state) != not-installed ]]; then
    if [[ -e $mark/installed ]]; then
        echo "a run cut short left lumitel-cli installed: purging it first"
        $sudo dpkg -P lumitel-cli >/dev/null || { echo "FAIL: cannot purge the old one"; exit 1; }
    else
        echo "SKIP: lumitel-cli is installed here already ($(state)); the test leaves it alone"
        exit 77
    fi
fi
cleanup() {
    if [[ -n $(state) && $(state) != not-installed ]]; then $sudo dpkg -P lumitel-cli >/dev/null; fi
    $sudo rm -rf "$mark"
}
trap cleanup EXIT

echo "== lintian"
tags=$(lintian --display-info "$deb" 2>/dev/null)
echo "${tags:-(no tags)}"
# The tags docs/packaging.md lists under its lintian heading, with their reasons.
listed=$(sed -n '/^### What lintian says$/,/^#/p' "$packaging" | sed -n 's/^- `\([a-z0-9-]*\)`: ..*/\1/p')
while read -r severity tag; do
    case $severity in
        E:) fail "lintian error $tag" ;;
        W:) grep -qx "$tag" <<<"$listed" || fail "lintian warning $tag is not listed in docs/packaging.md with its reason" ;;
    esac
done < <(sed -n 's/^\([EW]:\) lumitel-cli[^:]*: \([a-z0-9-]*\).*/\1 \2/p' <<<"$tags")

# Every path the package holds, and whether it is there before.
paths=$(dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\.||; s|/$||' | grep .)
exists() { while read -r path; do [[ -e $path ]] && echo "$path"; done <<<"$paths"; }
before=$(exists)
for file in /usr/bin/lumitel-cli /usr/share/man/man1/lumitel-cli.1.gz; do
    grep -qx "$file" <<<"$paths" || fail "the package lacks $file"
    grep -qx "$file" <<<"$before" && fail "$file is there before the installation"
done

echo "== dpkg -i"
$sudo mkdir -p "$mark" && $sudo touch "$mark/installed"
DEBIAN_FRONTEND=noninteractive $sudo dpkg -i "$deb" || fail "dpkg -i: exit code $?"
[[ $(state) == installed ]] || fail "status after dpkg -i: $(state)"
[[ $(dpkg-query -W -f='${Version}' lumitel-cli) == "$version" ]] || fail "installed version"
[[ $(command -v lumitel-cli) == /usr/bin/lumitel-cli ]] || fail "lumitel-cli is not /usr/bin/lumitel-cli on PATH"
[[ $(lumitel-cli --version) == "lumitel-cli $version" ]] || fail "lumitel-cli --version: $(lumitel-cli --version)"
for args in "encode 1/2/3 5001 20,5" "encode --ng --repeat --format lirc 1/0/1 0010 1" "types --lang de"; do
    [[ $(lumitel-cli $args) == "$("$built" $args)" ]] || fail "the installed lumitel-cli $args differs from the built one"
done
lumitel-cli decode "$(lumitel-cli encode 1/2/3 5001 20,5)" | grep -q '^summary: *GA: 01/2/003 - Bits: 16 - Data: \[010C\]$' ||
    fail "the installed lumitel-cli does not decode its own code"
zcat /usr/share/doc/lumitel-cli/changelog.gz | head -1 | grep -qxF "lumitel-cli ($version) unstable; urgency=medium" ||
    fail "changelog.gz does not begin with this version"
grep -q '^License: Expat$' /usr/share/doc/lumitel-cli/copyright || fail "copyright names no licence"

echo "== man -P cat lumitel-cli"
[[ $(man -w lumitel-cli) == /usr/share/man/man1/lumitel-cli.1.gz ]] || fail "man -w: $(man -w lumitel-cli)"
page=$(man -P cat lumitel-cli 2>&1)
head -3 <<<"$page"
grep -q "^ *lumitel-cli - " <<<"$page" || fail "man -P cat lumitel-cli shows no NAME line"
bash "$tests/manual_test.sh" /usr/bin/lumitel-cli || fail "the installed page against the installed help"

echo "== completion"
bash "$tests/completion_test.sh" /usr/bin/lumitel-cli installed /usr/share/zsh/vendor-completions/_lumitel-cli ||
    fail "the installed completion"

echo "== dpkg -r"
$sudo dpkg -r lumitel-cli >/dev/null || fail "dpkg -r: exit code $?"
left=$(comm -13 <(sort <<<"$before") <(exists | sort))
[[ -z $left ]] || fail "dpkg -r left: $left"
[[ -z $(command -v lumitel-cli) ]] || fail "lumitel-cli is still on PATH"
# Without conffiles dpkg -r forgets the package at once; else the purge does.
if [[ $(state) == config-files ]]; then $sudo dpkg -P lumitel-cli >/dev/null || fail "dpkg -P: exit code $?"; fi
[[ -z $(state) || $(state) == not-installed ]] || fail "status after the purge: $(state)"
ls /var/lib/dpkg/info/lumitel-cli.* >/dev/null 2>&1 && fail "dpkg still keeps lumitel-cli's lists"

((failures == 0)) || { echo "$failures failure(s)"; exit 1; }
echo "ok: installed, used and removed without a trace"
