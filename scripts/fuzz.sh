#!/bin/bash
# Builds the libFuzzer harnesses with clang and runs each for SECONDS (default 300):
# the JPEG loader with the save, the whole-file JPEG walk, the EXIF orientation and
# date readers, the resolution readers, the lossless image encoder with the load and
# the save, and the one reader of TIFF directories, each from its fixtures, and the
# WebP reading with libwebp's decode, from small WebPs that Debian's webp tools make
# and libwebp's own sample, and the pixel scaler on arbitrary sizes.
# Exits non-zero on a crash; the crashing input is left in build/fuzz/crashes.
# Usage: bash scripts/fuzz.sh [SECONDS]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUIREWICK_BUILD:-$root/build}/fuzz
seconds=${1:-300}
command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is missing" >&2; exit 1; }
cmake -S "$root/fuzz" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
mkdir -p "$build/crashes"

# fuzz HARNESS MAX_LEN FIXTURES...: one timed run on the harness's own growing corpus.
fuzz() {
    local harness=$1 maxLength=$2
    shift 2
    mkdir -p "$build/corpus/$harness"
    if ! "$build/$harness" -max_total_time="$seconds" -max_len="$maxLength" -print_final_stats=1 \
            -artifact_prefix="$build/crashes/$harness-" "$build/corpus/$harness" "$@" \
            2>"$build/$harness.log"; then
        tail -n 40 "$build/$harness.log" >&2
        return 1
    fi
    echo "$harness: $(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$harness.log") inputs, no crash"
}

fuzz jpeg_load_fuzz 4096 "$root/tests/pdfwriter/fixtures"
fuzz jpeg_walk_fuzz 16384 "$root/tests/pdfwriter/fixtures/whole"
fuzz exif_reader_fuzz 70000 "$root/tests/pdfwriter/fixtures/orientation" \
     "$root/tests/pdfwriter/fixtures/date"
fuzz lossless_image_fuzz 20000 "$root/tests/pdfwriter/fixtures/lossless_seeds"
fuzz resolution_reader_fuzz 4096 "$root/tests/pdfwriter/fixtures/resolution"
fuzz tiff_directories_fuzz 4096 "$root/tests/pdfwriter/fixtures/resolution" \
     "$root/tests/imaging/fixtures"
# Small WebPs of each kind made here by Debian's webp tools (small, so that the fuzzer
# spends its time on the coding, not on pixels), and libwebp's own sample.
seeds="$build/webp_seeds"
if [ ! -d "$seeds" ]; then
    rm -rf "$seeds.new" && mkdir -p "$seeds.new" && cd "$seeds.new"
    python3 "$root/scripts/make_plasma.py" 40 30 21 photo.png
    python3 "$root/scripts/make_plasma.py" 40 30 22 second.png
    convert photo.png \( -size 40x30 gradient:black-white \) -alpha off -compose CopyOpacity \
            -composite PNG32:alpha.png
    cwebp -quiet -q 80 photo.png -o lossy.webp
    cwebp -quiet -lossless photo.png -o lossless.webp
    cwebp -quiet -q 80 alpha.png -o alpha_lossy.webp
    cwebp -quiet -lossless -exact alpha.png -o alpha_lossless.webp
    img2webp -lossless photo.png second.png -o animated.webp >/dev/null 2>&1
    img2webp -lossy photo.png -lossless second.png -o animated_mixed.webp >/dev/null 2>&1
    cp "$root/external/libwebp/examples/test.webp" .
    rm ./*.png && cd "$root" && mv "$seeds.new" "$seeds"
fi
fuzz webp_decode_fuzz 16384 "$seeds"
fuzz pixel_scaler_fuzz 4096
