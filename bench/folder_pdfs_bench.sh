#!/bin/bash
# folder_pdfs_bench.sh [BUILD_DIR]
# A PDF for each folder on 50 folders of 20 photos of 4000 x 3000, under Wine, in one
# run: the command's work (a PDF for each run of entries from one folder), the same
# PDFs made by one Create each (the way before), and the floor of a safe write, each
# folder's files copied into one file flushed to the disk. Prints each mode's fastest
# of three runs, its ratio to the floor and the peak working set above the program's
# before the work.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/bench}
tree=$here
. "$here/bench/bench_build.sh"
build_bench folder_pdfs_bench

# 40 photos from the project's own picture script (the same on every machine), each
# folder 20 of them as links, so that the corpus takes 40 photos' room on the disk.
corpus="$build/bench/folders50"
if [ ! -f "$corpus.complete" ]; then
    rm -rf "$corpus" "$corpus.photos"
    mkdir -p "$corpus.photos"
    python3 "$here/scripts/make_plasma.py" 4000 3000 4321 "$corpus.photos/base.ppm"
    seq 1 40 | xargs -P 4 -I{} sh -c 'convert "$1/base.ppm" -roll +$(($2 * 97))+$(($2 * 61)) \
        -quality 92 "$1/photo_$(printf %02d $2).jpg"' _ "$corpus.photos" {}
    rm "$corpus.photos/base.ppm"
    for folder in $(seq -w 1 50); do
        mkdir -p "$corpus/第${folder}巻"
        for page in $(seq 1 20); do
            photo=$(( (10#$folder * 7 + page) % 40 + 1 ))
            ln "$corpus.photos/photo_$(printf %02d $photo).jpg" \
               "$corpus/第${folder}巻/$(printf %03d $page).jpg"
        done
    done
    touch "$corpus.complete"
fi

out=$(mktemp -d "$build/bench/folder_pdfs.XXXXXX")
trap 'rm -rf "$out"; bash "$here/scripts/wine-session.sh" stop "$build" >/dev/null' EXIT
bash "$here/scripts/wine-session.sh" start "$build" >/dev/null
list="$out/list.txt"
find "$corpus" -name '*.jpg' | sort | sed 's|^|Z:|; s|/|\\|g' >"$list"
windows() { echo "Z:$1" | tr / '\\'; }

# measure MODE: one run of the bench program into an empty output folder.
measure() {
    rm -rf "$out/pdfs" "$out/work"
    mkdir -p "$out/pdfs" "$out/work"
    sync
    "$build/wine-run.sh" "$build/bench/folder_pdfs_bench.exe" "$1" "$(windows "$list")" \
        "$(windows "$out/pdfs")" "$(windows "$out/work")" | tr -d '\r'
}
field() { echo "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"; }
ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }

echo "machine: $(nproc) cores; $(wc -l <"$list") photos in $(ls "$corpus" | wc -l) folders," \
     "$(du -shL "$corpus.photos" | cut -f1) of distinct photos"
# Three rounds in turn, each mode's fastest run kept: the disk's own pauses (other
# writers, the flush of the round before) fall on one run, not on a mode.
best() {   # best LINE LINE: the one of fewer seconds
    if [ "$(echo "$(field "$1" seconds) <= $(field "$2" seconds)" | bc -l)" = 1 ]; then
        echo "$1"
    else
        echo "$2"
    fi
}
declare -A line
times=""
for round in 1 2 3; do
    for mode in copy pdfs creates; do
        result=$(measure $mode)
        if [ $mode = pdfs ]; then
            pages=$(for pdf in "$out"/pdfs/*.pdf; do qpdf --show-npages "$pdf"; done | paste -sd+ | bc)
            [ "$pages" = 1000 ] || echo "round $round: the PDFs have $pages pages, not 1000"
        fi
        line[$mode]=$(best "${line[$mode]:-$result}" "$result")
        times="$times $mode $(field "$result" seconds)"
    done
done
echo "every run, in order:$times"
floor=$(field "${line[copy]}" seconds)
for mode in copy pdfs creates; do
    result=${line[$mode]}
    printf '%-8s %s files, %s s (%s x the flushed copy); working set idle %s MB, peak %s MB (+%.1f MB); %s\n' \
        "$mode" "$(field "$result" files)" "$(field "$result" seconds)" \
        "$(ratio "$(field "$result" seconds)" "$floor")" "$(field "$result" idle_mb)" \
        "$(field "$result" peak_mb)" "$(echo "$(field "$result" peak_mb) - $(field "$result" idle_mb)" | bc -l)" \
        "$(field "$result" outcome)"
done
echo "targets: pdfs <= 1.2 x copy; peak <= idle + 64 MB"
