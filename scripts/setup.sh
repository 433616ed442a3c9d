#!/bin/bash
# Installs what building and testing Quirewick needs, and only what is missing:
# Debian packages with apt-get (as root), npm packages from the lock file.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)

packages=(
    g++-mingw-w64-x86-64-posix mingw-w64-tools cmake make g++ googletest locales
    zlib1g-dev libz-mingw-w64-dev
    wine wine64 xvfb xauth openbox fonts-ipafont-gothic
    qpdf poppler-utils imagemagick libjpeg-turbo-progs libimage-exiftool-perl img2pdf
    xdotool x11-utils python3 python3-xlib
)
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
        || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [ -f "$root/package-lock.json" ]; then
    stamp="$root/node_modules/.package-lock.json"
    if [ ! -f "$stamp" ] || [ "$root/package-lock.json" -nt "$stamp" ]; then
        (cd "$root" && npm ci --no-audit --no-fund --loglevel=error)
    fi
fi
