#!/bin/bash
# turbo_bench.sh [BUILD_DIR]: times libjpeg-turbo against WIC under Wine on a 4000 x 3000
# quality 92 photo (scripts/make_plasma.py), in the bench's own Wine session.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
tree=$here
build=${1:-${QUIREWICK_BUILD:-$here/build}/bench}
. "$here/bench/bench_build.sh"
build_bench turbo_bench

images="$build/bench/images"
mkdir -p "$images"
photo="$images/turbo_photo.jpg"
[ -s "$photo" ] || python3 "$here/scripts/make_plasma.py" 4000 3000 42 -quality 92 "$photo"

bash "$here/scripts/wine-session.sh" start "$build" >/dev/null
trap 'bash "$here/scripts/wine-session.sh" stop "$build" >/dev/null' EXIT
windows() { local path="Z:$1"; echo "${path//\//\\}"; }
"$build/wine-run.sh" "$build/bench/turbo_bench.exe" "$(windows "$photo")" "$(windows "$images")"
