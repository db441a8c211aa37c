#!/usr/bin/env bash
# Installs what building and testing Lumitel needs on Debian 12 (as root, or
# through sudo). Does nothing when everything is already there.
set -euo pipefail

packages=(
    cmake make g++ git
    g++-mingw-w64-i686 mingw-w64-tools
    googletest libgtest-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev
    wine wine32:i386 wine64 xvfb xdotool x11-utils imagemagick
    clang clang-tidy libclang-rt-14-dev
    librsvg2-bin jq
    zip unzip nsis
    fp-utils lirc python3 python3-yaml time locales
    # Broadlink's AES: libcrypto natively; Wine's BCrypt needs GnuTLS,
    # which Wine's package only recommends.
    libssl-dev libgnutls30:i386
    iproute2 util-linux
    dpkg-dev lintian man-db bash-completion zsh
)
# Node.js and npm for the stand-ins' third-party clients, unless a Node.js
# of another source (which brings its own npm) is there already.
command -v node >/dev/null && command -v npm >/dev/null || packages+=(nodejs npm)

# A locale whose code page lacks "°" at its Windows-1252 place (Japanese,
# code page 932), for the tests of texts on other code pages under Wine.
ensure_test_locale() {
    locale -a 2>/dev/null | grep -qix 'ja_JP.utf8' && return 0
    local sudo=
    [[ $(id -u) == 0 ]] || sudo=sudo
    $sudo localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
}

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
        || missing+=("$package")
done
# The npm clients the stand-ins are proven against, at the versions of the
# lock file; again only when the lock file changed.
ensure_npm_clients() {
    local dir
    dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/senders"
    [[ -f $dir/node_modules/.package-lock.json && $dir/node_modules/.package-lock.json -nt $dir/package-lock.json ]] &&
        return 0
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
}

((${#missing[@]})) || { ensure_test_locale; ensure_npm_clients; exit 0; }

sudo=
[[ $(id -u) == 0 ]] || sudo=sudo
echo "Installing: ${missing[*]}"
$sudo dpkg --add-architecture i386
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
ensure_test_locale
ensure_npm_clients
