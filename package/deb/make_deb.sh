#!/usr/bin/env bash
# Stages lumitel-cli as Debian lays out a package and builds the .deb with
# dpkg-deb: the program, its manual page and completions, the copyright
# and changelog in /usr/share/doc, control (with the libraries' versions
# from dpkg-shlibdeps) and md5sums. Files are root's and dated
# SOURCE_DATE_EPOCH, so the same sources make the same package.
#
# Usage: make_deb.sh PROGRAM MANUAL BASH ZSH VERSION ARCH MAINTAINER WORK DEB
set -euo pipefail
program=$1 manual=$2 bash_completion=$3 zsh_completion=$4 version=$5 arch=$6 maintainer=$7
work=$8 deb=$9
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
: "${SOURCE_DATE_EPOCH:?the date of the sources}"
export SOURCE_DATE_EPOCH

# dpkg-shlibdeps reads debian/control and wants the program where a
# package build would have put it.
rm -rf "$work"
root=$work/debian/lumitel-cli
mkdir -p "$root/DEBIAN"
printf 'Source: lumitel-cli\n\nPackage: lumitel-cli\nArchitecture: any\n' >"$work/debian/control"

install -D -m 0755 "$program" "$root/usr/bin/lumitel-cli"
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$root/usr/bin/lumitel-cli"
install -d -m 0755 "$root/usr/share/man/man1"
gzip -9n <"$manual" >"$root/usr/share/man/man1/lumitel-cli.1.gz"
install -D -m 0644 "$bash_completion" "$root/usr/share/bash-completion/completions/lumitel-cli"
install -D -m 0644 "$zsh_completion" "$root/usr/share/zsh/vendor-completions/_lumitel-cli"

doc=$root/usr/share/doc/lumitel-cli
install -d -m 0755 "$doc"
install -m 0644 "$here/../copyright" "$doc/copyright"
# A native package: its one changelog is changelog.gz.
date=$(date -u -R -d "@$SOURCE_DATE_EPOCH")
sed -e "s|@VERSION@|$version|g" -e "s|@MAINTAINER@|$maintainer|g" -e "s|@DATE@|$date|g" \
    "$here/changelog.in" | gzip -9n >"$doc/changelog.gz"
chmod 0644 "$root/usr/share/man/man1/lumitel-cli.1.gz" "$doc/changelog.gz"

depends=$(cd "$work" && dpkg-shlibdeps -O "debian/lumitel-cli/usr/bin/lumitel-cli" |
    sed -n 's/^shlibs:Depends=//p')
[[ -n $depends ]] || { echo "dpkg-shlibdeps named no libraries" >&2; exit 1; }
size=$(du -sk --exclude=DEBIAN "$root" | cut -f1)
sed -e "s|@VERSION@|$version|g" -e "s|@ARCH@|$arch|g" -e "s|@MAINTAINER@|$maintainer|g" \
    -e "s|@DEPENDS@|$depends|g" -e "s|@SIZE@|$size|g" "$here/control.in" >"$root/DEBIAN/control"
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

find "$root" -depth -newermt "@$SOURCE_DATE_EPOCH" -print0 | xargs -0 touch --no-dereference --date="@$SOURCE_DATE_EPOCH"
rm -f "$deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb"
