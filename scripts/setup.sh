#!/bin/bash
# Installs what building and testing Quirewick needs, and only what is missing:
# Debian packages with apt-get (as root; libsixel-examples brings the PNG conformance
# suite the tests and the bench read, webp the tools that make the WebP test files,
# golang-golang-x-image-dev the TIFF test images of Go's TIFF decoder), the source
# packages of libjpeg-turbo and libwebp from Debian's archive into external/ (the
# builds compile them), npm packages from the lock file.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)

packages=(
    g++-mingw-w64-x86-64-posix mingw-w64-tools cmake make g++ googletest locales
    zlib1g-dev libz-mingw-w64-dev
    wine wine64 xvfb xauth openbox fonts-ipafont-gothic
    qpdf poppler-utils imagemagick libjpeg-turbo-progs libimage-exiftool-perl img2pdf webp
    nasm dpkg-dev
    xdotool x11-utils python3 python3-xlib
    libsixel-examples golang-golang-x-image-dev
)
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
        || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Source lines beside the configured Debian ones, so that apt-get source finds packages.
add_source_lines() {
    local lists=/etc/apt/sources.list.d
    if [ -f "$lists/debian.sources" ]; then
        [ -f "$lists/debian-src.sources" ] || sed 's/^Types:.*/Types: deb-src/' \
            "$lists/debian.sources" | $sudo tee "$lists/debian-src.sources" >/dev/null
    elif [ -f /etc/apt/sources.list ]; then
        [ -f "$lists/debian-src.list" ] || sed -n 's/^deb /deb-src /p' /etc/apt/sources.list \
            | $sudo tee "$lists/debian-src.list" >/dev/null
    fi
    $sudo apt-get update -q
}

# A library as Debian ships it (its patches applied), unpacked once into external/NAME;
# the folder appears only when the unpacking has finished.
external="$root/external"
unpack_source() {
    local package=$1
    [ -f "$external/$package/CMakeLists.txt" ] && return 0
    [ -n "$(apt-cache showsrc "$package" 2>/dev/null)" ] || add_source_lines
    mkdir -p "$external"
    local download
    download=$(mktemp -d "$external/download.XXXXXX")
    # As root, apt's unprivileged download user could not write into the folder.
    (cd "$download" && apt-get source -q -o APT::Sandbox::User=root "$package" </dev/null)
    rm -rf "${external:?}/$package"
    mv "$download/$package"-*/ "$external/$package"
    rm -rf "$download"
}
unpack_source libjpeg-turbo
unpack_source libwebp

if [ -f "$root/package-lock.json" ]; then
    stamp="$root/node_modules/.package-lock.json"
    if [ ! -f "$stamp" ] || [ "$root/package-lock.json" -nt "$stamp" ]; then
        (cd "$root" && npm ci --no-audit --no-fund --loglevel=error)
    fi
fi
