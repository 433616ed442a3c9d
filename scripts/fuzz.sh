#!/bin/bash
# Builds the libFuzzer harnesses with clang and runs each for SECONDS (default 300):
# the JPEG loader with the save, the whole-file JPEG walk, the EXIF orientation and
# date readers, the resolution readers, the lossless image encoder with the load and
# the save, each from its fixtures, and the pixel scaler on arbitrary sizes. Exits non-zero on a crash; the crashing input
# is left in build/fuzz/crashes.
# Usage: bash scripts/fuzz.sh [SECONDS]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUIREWICK_BUILD:-$root/build}/fuzz
seconds=${1:-300}
command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is missing" >&2; exit 1; }
cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release >/dev/null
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
fuzz pixel_scaler_fuzz 4096
