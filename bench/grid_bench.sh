#!/bin/bash
# grid_bench.sh [BUILD_DIR] [SOURCE_TREE]
# Builds bench/grid_bench.cpp against SOURCE_TREE (default: this tree), makes four
# 4000 x 3000 JPEGs (scripts/make_plasma.py) and copies of them as a camera writes them,
# with a 160 x 120 Exif thumbnail (ImageMagick and exiftool), as bench/preview_bench.sh
# does; then folders of names for them (links: each name an entry of its own): 1,000
# camera photos, 1,000 without a thumbnail and 5,000 without; and runs the bench under
# Wine in its own session: the timings on each folder of 1,000, then the peak working
# set and the switch of views in a process of its own on the 5,000.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/bench}
tree=${2:-$here}
. "$here/bench/bench_build.sh"
build_bench grid_bench

images="$build/bench/images"
make_photos "$images"

# folder NAME COUNT SOURCE: NAME holds COUNT links to SOURCE1..4.jpg in turn.
folder() {
    local dir="$build/bench/$1"
    [ -f "$dir.complete" ] && return 0
    rm -rf "$dir"
    mkdir -p "$dir"
    for entry in $(seq -w 1 "$2"); do
        ln "$images/$3$(( (10#$entry - 1) % 4 + 1 )).jpg" "$dir/DSC$entry.jpg"
    done
    touch "$dir.complete"
}
folder grid_camera 1000 camera
folder grid_plain 1000 photo
folder grid_5000 5000 photo

windows() { local path="Z:$1"; echo "${path//\//\\}"; }
bash "$tree/scripts/wine-session.sh" start "$build" >/dev/null
trap 'bash "$tree/scripts/wine-session.sh" stop "$build" >/dev/null' EXIT
for set in camera plain; do
    echo "== 1,000 photos, $set, 大アイコン, maximised"
    "$build/wine-run.sh" "$build/bench/grid_bench.exe" "$(windows "$build/bench/grid_$set")" \
        "$(windows "$images/photo1.jpg")" "$(windows "$images/photo2.jpg")"
done
echo "== 5,000 photos, 特大アイコン, maximised"
"$build/wine-run.sh" "$build/bench/grid_bench.exe" --memory "$(windows "$build/bench/grid_5000")"
