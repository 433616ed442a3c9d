#!/bin/bash
# resolution_bench.sh [BUILD_DIR [RUNS]]: Create at a resolution limit, on 40 and 200
# photos of 4000 x 3000 at quality 92 (scripts/make_plasma.py), on A4 at 150 dpi,
# against, in the same run: ImageMagick's per-photo convert -resize to the same size
# followed by img2pdf; the floor of the work (libjpeg-turbo's scaled decode and the
# encode of as many pixels on as many threads, bench/resolution_bench.cpp); and the
# byte-for-byte PDF of the same photos. Create and the floor run RUNS times each (default 5), in turns, and the fastest
# of each counts, so that a machine busy with other work now and then spoils no ratio.
# Prints times, ratios, sizes and the peak working set above the idle one.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
tree=$here
build=${1:-${QUIREWICK_BUILD:-$here/build}/bench}
runs=${2:-5}
. "$here/bench/bench_build.sh"
build_bench resolution_bench

corpus=$build/resolution_corpus
if [ ! -f "$corpus/.complete" ]; then
    rm -rf "$corpus"
    mkdir -p "$corpus/jpeg40" "$corpus/jpeg200"
    python3 "$here/scripts/make_plasma.py" 4000 3000 1234 "$corpus/base_photo.ppm"
    seq 1 40 | xargs -P "$(nproc)" -I{} sh -c 'convert "$1/base_photo.ppm" -roll +$(($2 * 97))+$(($2 * 61)) \
        -quality 92 "$1/jpeg40/photo_$(printf %03d $2).jpg"' _ "$corpus" {}
    for copy in 1 2 3 4 5; do
        for file in "$corpus"/jpeg40/*.jpg; do
            ln "$file" "$corpus/jpeg200/copy${copy}_$(basename "$file")"
        done
    done
    rm -f "$corpus"/base_*.ppm
    touch "$corpus/.complete"
fi

bash "$here/scripts/wine-session.sh" start "$build" >/dev/null
out=$(mktemp -d)
trap 'bash "$here/scripts/wine-session.sh" stop "$build" >/dev/null; rm -rf "$out"' EXIT
windows() { local path="Z:$1"; echo "${path//\//\\}"; }
field() { echo "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"; }
ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }
fastest() { [ -z "$1" ] || [ "$(echo "$2 < $1" | bc -l)" = 1 ] && echo "$2" || echo "$1"; }
bench() { "$build/wine-run.sh" "$build/bench/resolution_bench.exe" "$@" | tr -d '\r'; }

# The 4000 x 3000 photos on A4 at 150 dpi: 595 points are 8.26 inches, 1240 pixels.
size=1240x930
mkdir -p "$out/work"
echo "machine: $(nproc) cores"
for set in jpeg40 jpeg200; do
    photos=$(windows "$corpus/$set")
    files=("$corpus/$set"/*.jpg)
    ours='' floor='' peak=0
    for run in $(seq "$runs"); do
        scaled=$(bench create "$photos" "$(windows "$out/$set.pdf")" "$(windows "$out/work")" A4 150)
        [ "$(field "$scaled" outcome)" = created ] || echo "$set: Create $(field "$scaled" outcome)"
        ours=$(fastest "$ours" "$(field "$scaled" seconds)")
        run_peak=$(echo "$(field "$scaled" peak_mb) - $(field "$scaled" idle_mb)" | bc -l)
        [ "$(echo "$run_peak > $peak" | bc -l)" = 1 ] && peak=$run_peak
        line=$(bench floor "$photos" "$(windows "$out/work")" A4 150)
        floor=$(fastest "$floor" "$(field "$line" seconds)")
    done
    printf '%s: %s photos at 150 dpi: quirewick %.2f s, floor %.2f s on %s workers (fastest of %s); ' \
        "$set" "${#files[@]}" "$ours" "$floor" "$(field "$line" workers)" "$runs"
    printf 'quirewick/floor %s; peak working set +%.1f MB over idle (the most of the runs)\n' \
        "$(ratio "$ours" "$floor")" "$peak"
    pages=$(pdfimages -list "$out/$set.pdf" | awk 'NR > 2 && $4 == 1240 && $5 == 930' | wc -l)
    [ "$pages" = "${#files[@]}" ] || echo "$set: $pages of ${#files[@]} images are $size"
    [ "$set" = jpeg40 ] || continue

    whole=$(bench create "$photos" "$(windows "$out/whole.pdf")" "$(windows "$out/work")" A4 0)
    start=$(date +%s.%N)
    mkdir -p "$out/magick"
    for file in "${files[@]}"; do
        convert "$file" -resize "$size" -quality 90 "$out/magick/$(basename "$file")"
    done
    img2pdf -o "$out/magick.pdf" "$out/magick"/*.jpg
    magick=$(echo "$(date +%s.%N) - $start" | bc -l)
    ours_size=$(stat -c %s "$out/$set.pdf")
    whole_size=$(stat -c %s "$out/whole.pdf")
    printf '%s: ImageMagick convert -resize + img2pdf %.2f s: quirewick/ImageMagick %s\n' \
        "$set" "$magick" "$(ratio "$ours" "$magick")"
    printf '%s: PDF %.1f MB, byte for byte %.1f MB (%.2f s), ImageMagick'"'"'s %.1f MB: %s of byte for byte\n' \
        "$set" "$(echo "$ours_size / 1048576" | bc -l)" "$(echo "$whole_size / 1048576" | bc -l)" \
        "$(field "$whole" seconds)" "$(echo "$(stat -c %s "$out/magick.pdf") / 1048576" | bc -l)" \
        "$(ratio "$ours_size" "$whole_size")"
done
echo "targets: quirewick <= 0.1 x ImageMagick, <= 1.5 x floor; PDF <= 1/6 (0.17) of byte for byte;"
echo "         peak <= idle + 64 MB for jpeg40 and jpeg200"
