#!/bin/bash
# Builds Quirewick.exe (installing what is missing first, as the other scripts do) and
# writes the release: build/release/Quirewick-<version>-win64.zip, holding the exe, the
# guide 使い方.txt, LICENSE.txt and THIRD-PARTY-NOTICES.txt. The version is the top
# CMakeLists.txt's project version. The same commit gives the same zip, byte for byte.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUIREWICK_BUILD:-$root/build}
win="$build/win"

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$win" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$win" -j "$(nproc)" --target Quirewick
python3 "$root/scripts/release.py" zip "$win" "$build/release"
