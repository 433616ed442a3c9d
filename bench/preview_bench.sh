#!/bin/bash
# preview_bench.sh [BUILD_DIR] [SOURCE_TREE]
# Builds bench/preview_bench.cpp against SOURCE_TREE (default: this tree; give an
# exported older tree to get its figures with the same bench), makes four 4000 x 3000
# JPEGs (scripts/make_plasma.py) and 250 names for them (links: each name is an entry
# of its own), then copies of the four as a camera writes them, with a 160 x 120 Exif
# thumbnail (ImageMagick and exiftool), and 40 names for those, and runs the bench under
# Wine in its own session: the timings, then the peak working set in a process of its
# own over the first 40 names; then WebPs of a 4000 x 3000 picture (cwebp lossy and
# lossless) against PNGs of the same pixels (the lossy one's as dwebp decodes it).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/bench}
tree=${2:-$here}
. "$here/bench/bench_build.sh"
build_bench preview_bench

images="$build/bench/images"
make_photos "$images"

if [ ! -s "$images/lossless.webp" ]; then
    python3 "$here/scripts/make_plasma.py" 4000 3000 5 "$images/picture.png"
    cwebp -quiet -q 90 "$images/picture.png" -o "$images/lossy.webp"
    dwebp -quiet "$images/lossy.webp" -o "$images/lossy_pixels.png"
    cwebp -quiet -lossless "$images/picture.png" -o "$images/lossless.webp.part"
    mv "$images/lossless.webp.part" "$images/lossless.webp"
fi

bash "$tree/scripts/wine-session.sh" start "$build" >/dev/null
trap 'bash "$tree/scripts/wine-session.sh" stop "$build" >/dev/null' EXIT
args=()
for entry in $(seq -w 1 250); do
    name="$images/entry$entry.jpg"
    [ -e "$name" ] || ln "$images/photo$(( (10#$entry - 1) % 4 + 1 )).jpg" "$name"
    file="Z:$name"; args+=("${file//\//\\}")
done
for entry in $(seq -w 1 40); do
    name="$images/camera_entry$entry.jpg"
    [ -e "$name" ] || ln "$images/camera$(( (10#$entry - 1) % 4 + 1 )).jpg" "$name"
    file="Z:$name"; args+=("${file//\//\\}")
done
"$build/wine-run.sh" "$build/bench/preview_bench.exe" "${args[@]}"
"$build/wine-run.sh" "$build/bench/preview_bench.exe" --memory "${args[@]:0:40}"
formats=()
for file in lossy_pixels.png lossy.webp picture.png lossless.webp; do
    file="Z:$images/$file"; formats+=("${file//\//\\}")
done
"$build/wine-run.sh" "$build/bench/preview_bench.exe" --formats "${formats[@]}"
