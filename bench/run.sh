#!/bin/bash
# Benchmark of the PDF assembly against img2pdf and a plain copy, on the same files
# in the same run. Makes its corpus once (scripts/make_plasma.py: the same pictures
# on every machine), builds the bench program, runs the real AssemblePdf under Wine
# and prints times, ratios and the assembly's peak working set; then Create at scale
# (bench/scale.sh). Usage: bash bench/run.sh [CORES]
# CORES (for example 2) pins every program of the run to that many cores.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUIREWICK_BUILD:-$root/build}/win
bench=${QUIREWICK_BUILD:-$root/build}/bench
cores=${1:-}

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build" -j "$(nproc)" --target bench_assembly >/dev/null
bash "$root/scripts/wine-session.sh" prefix "$build"

# The corpus: one plasma base per size, every file the base rolled by its own offset.
corpus=$bench/corpus
if [ ! -f "$corpus/.complete" ]; then
    rm -rf "$corpus"
    mkdir -p "$corpus/jpeg40" "$corpus/png20" "$corpus/jpeg200"
    python3 "$root/scripts/make_plasma.py" 4000 3000 1234 "$corpus/base_photo.ppm"
    python3 "$root/scripts/make_plasma.py" 2000 1500 5678 "$corpus/base_png.ppm"
    seq 1 40 | xargs -P "$(nproc)" -I{} sh -c 'convert "$1/base_photo.ppm" -roll +$(($2 * 97))+$(($2 * 61)) \
        -quality 92 "$1/jpeg40/photo_$(printf %03d $2).jpg"' _ "$corpus" {}
    seq 1 20 | xargs -P "$(nproc)" -I{} sh -c 'convert "$1/base_png.ppm" -roll +$(($2 * 89))+$(($2 * 53)) \
        "$1/png20/image_$(printf %03d $2).png"' _ "$corpus" {}
    for copy in 1 2 3 4 5; do
        for file in "$corpus"/jpeg40/*.jpg; do
            ln "$file" "$corpus/jpeg200/copy${copy}_$(basename "$file")"
        done
    done
    rm -f "$corpus"/base_*.ppm
    touch "$corpus/.complete"
fi

pin=()
[ -n "$cores" ] && pin=(taskset -c "0-$((cores - 1))")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

seconds_of() {   # seconds_of COMMAND...: wall time of the command, in seconds
    local start end
    start=$(date +%s.%N)
    "${pin[@]}" "$@" >/dev/null
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

# The folder of a set's files: png20lossless is png20 with lossless pages.
folder_of() { echo "$corpus/${1%lossless}"; }
mode_of() { [ "${1%lossless}" = "$1" ] || echo lossless; }

# assemble SET: runs the bench program on the set's files; prints its key=value line.
assemble() {
    local list="$out/$1.txt"
    : >"$list"
    for file in "$(folder_of "$1")"/*; do
        echo "Z:$file" | tr / '\\' >>"$list"
    done
    mkdir -p "$out/work_$1"
    "${pin[@]}" "$build/wine-run.sh" "$build/bench/bench_assembly.exe" "Z:$list" \
        "Z:$(echo "$out/$1.pdf" | tr / '\\')" "Z:$(echo "$out/work_$1" | tr / '\\')" \
        $(mode_of "$1")
}

field() { echo "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"; }
ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }

echo "machine: $(nproc) cores${cores:+, run pinned to $cores}"
for set in jpeg40 jpeg200 png20 png20lossless; do
    files=("$(folder_of "$set")"/*)
    line=$(assemble "$set" | tr -d '\r')
    ours=$(field "$line" seconds)
    img2pdf_time=$(seconds_of img2pdf -o "$out/$set.img2pdf.pdf" "${files[@]}")
    copy_time=$(seconds_of sh -c 'cat "$@" >"$0"' "$out/$set.cat" "${files[@]}")
    pages=$(qpdf --show-npages "$out/$set.pdf" 2>/dev/null || echo "no")
    [ "$pages" = "${#files[@]}" ] || echo "$set: our PDF has $pages pages"
    idle=$(field "$line" idle_mb)
    peak=$(field "$line" peak_mb)
    printf '%-8s %s files: quirewick %.2f s, img2pdf %.2f s, cat %.2f s; ' \
        "$set" "${#files[@]}" "$ours" "$img2pdf_time" "$copy_time"
    printf 'quirewick/img2pdf %s, quirewick/cat %s; ' "$(ratio "$ours" "$img2pdf_time")" \
        "$(ratio "$ours" "$copy_time")"
    printf 'working set idle %s MB, peak %s MB (+%.1f MB); %s\n' "$idle" "$peak" \
        "$(echo "$peak - $idle" | bc -l)" "$(field "$line" outcome)"
done
echo "targets: jpeg40 <= 0.3 x img2pdf and <= 3 x cat; png20 <= 0.3 x img2pdf (8+ cores);"
echo "         png20lossless <= 1 x img2pdf"
echo "         peak <= idle + 64 MB for jpeg40 and jpeg200 (png20: + one bitmap per worker)"

# Create at scale: 40, 1,000 and 2,000 photos against a copy of their bytes, flushed.
bash "$root/bench/scale.sh" "$cores"
