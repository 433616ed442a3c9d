#!/bin/bash
# turbo_bench.sh [BUILD_DIR]: times libjpeg-turbo against WIC under Wine on a 4000 x 3000
# quality 92 photo (scripts/make_plasma.py), in the bench's own Wine session.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${QUIREWICK_BUILD:-$root/build}/bench}
mkdir -p "$build"
build=$(cd "$build" && pwd)
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build" -j 4 --target turbo_bench >/dev/null

images="$build/bench/images"
mkdir -p "$images"
photo="$images/turbo_photo.jpg"
[ -s "$photo" ] || python3 "$root/scripts/make_plasma.py" 4000 3000 42 -quality 92 "$photo"

bash "$root/scripts/wine-session.sh" start "$build" >/dev/null
trap 'bash "$root/scripts/wine-session.sh" stop "$build" >/dev/null' EXIT
windows() { local path="Z:$1"; echo "${path//\//\\}"; }
"$build/wine-run.sh" "$build/bench/turbo_bench.exe" "$(windows "$photo")" "$(windows "$images")"
