#!/bin/bash
# Create at scale: 40, 1,000 and 2,000 photos of 4000 x 3000 (2,000 of them are 5 GB) at
# the settings' defaults, each timed against the floor of the work, a copy of the same
# bytes into one file flushed to the disk (cat, then sync of that file), in the same run;
# and the assembly's peak working set above the program before it. Photos and outputs
# live in build/bench/scale and are removed at the end (QUIREWICK_KEEP_SCALE=1 keeps
# the photos for another run; QUIREWICK_BENCH_PROGRAM names another build's
# bench_assembly.exe, for its figures). Each size runs ROUNDS times (default 3) with the two
# turn about, and gives the medians; then once more with the photos dropped from the
# system's file cache before each of the two (a user's photos are seldom in it).
# Usage: bash bench/scale.sh [CORES] [ROUNDS] [COUNT...]; CORES pins every program of
# the run; COUNTs (at most 2,000) in place of the three sizes.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUIREWICK_BUILD:-$root/build}/win
folder=${QUIREWICK_BUILD:-$root/build}/bench/scale
cores=${1:-}
rounds=${2:-3}
counts=(40 1000 2000)
[ $# -gt 2 ] && counts=("${@:3}")

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build" -j "$(nproc)" --target bench_assembly >/dev/null
bash "$root/scripts/wine-session.sh" prefix "$build"

# The photos, the PDF and the copy of 2,000 photos at once: 3 x 5.2 GB.
mkdir -p "$folder"
needed_kb=$((16 * 1024 * 1024))
free_kb=$(df -Pk "$folder" | awk 'NR == 2 { print $4 }')
if [ ! -f "$folder/.complete" ] && [ "$free_kb" -lt "$needed_kb" ]; then
    echo "scale: skipped, $((free_kb / 1024 / 1024)) GB free in $folder, 16 GB needed"
    exit 1
fi
cleanup() {
    rm -f "$folder"/out.pdf "$folder"/copy.bin "$folder"/list.txt
    rm -rf "$folder/work"
    [ "${QUIREWICK_KEEP_SCALE:-}" = 1 ] || rm -rf "$folder"
}
trap cleanup EXIT

# Eight plasma photos (scripts/make_plasma.py: the same on every machine) at quality
# 88, some 2.6 MB each, copied file by file: the file cache holds every copy apart.
if [ ! -f "$folder/.complete" ]; then
    rm -f "$folder"/photo_*.jpg "$folder"/base_*
    python3 "$root/scripts/make_plasma.py" 4000 3000 1234 "$folder/base.ppm"
    seq 1 8 | xargs -P 8 -I{} sh -c 'convert "$1/base.ppm" -roll +$(($2 * 97))+$(($2 * 61)) \
        -quality 88 "$1/base_$2.jpg"' _ "$folder" {}
    rm -f "$folder/base.ppm"
    for number in $(seq 1 2000); do
        cp "$folder/base_$(((number - 1) % 8 + 1)).jpg" "$folder/photo_$(printf %04d "$number").jpg"
    done
    rm -f "$folder"/base_*.jpg
    touch "$folder/.complete"
fi

program=${QUIREWICK_BENCH_PROGRAM:-$build/bench/bench_assembly.exe}
pin=()
[ -n "$cores" ] && pin=(taskset -c "0-$((cores - 1))")
mkdir -p "$folder/work"
windows() { echo "Z:$1" | tr / '\\'; }

# Drops the files' pages from the system's file cache, theirs only.
evict() {
    python3 - "$@" <<'EVICT'
import os, sys
for path in sys.argv[1:]:
    descriptor = os.open(path, os.O_RDONLY)
    os.posix_fadvise(descriptor, 0, 0, os.POSIX_FADV_DONTNEED)
    os.close(descriptor)
EVICT
}

# copy_seconds FILES...: the floor, all the bytes into one file and that file flushed.
copy_seconds() {
    local start end
    start=$(date +%s.%N)
    "${pin[@]}" cat "$@" >"$folder/copy.bin"
    sync "$folder/copy.bin"
    end=$(date +%s.%N)
    rm -f "$folder/copy.bin"
    echo "$end - $start" | bc -l
}

# assemble: the bench program on list.txt; its key=value line.
assemble() {
    local line
    line=$("${pin[@]}" "$build/wine-run.sh" "$program" \
        "$(windows "$folder/list.txt")" "$(windows "$folder/out.pdf")" \
        "$(windows "$folder/work")" | tr -d '\r')
    rm -f "$folder/out.pdf"
    echo "$line"
}

field() { echo "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"; }
median() { printf '%s\n' "$@" | sort -g | sed -n "$((($# + 1) / 2))p"; }
ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }

echo "machine: $(nproc) cores${cores:+, run pinned to $cores}; $rounds rounds a size"
for count in "${counts[@]}"; do
    files=("$folder"/photo_*.jpg)
    files=("${files[@]:0:$count}")
    : >"$folder/list.txt"
    for file in "${files[@]}"; do
        windows "$file" >>"$folder/list.txt"
    done
    bytes=$(cat "${files[@]}" | wc -c)
    ours=() copies=() peaks=()
    for round in $(seq 1 "$rounds"); do
        if [ $((round % 2)) = 1 ]; then
            copies+=("$(copy_seconds "${files[@]}")")
            line=$(assemble)
        else
            line=$(assemble)
            copies+=("$(copy_seconds "${files[@]}")")
        fi
        [ "$(field "$line" outcome)" = created ] || echo "$count photos: $line"
        ours+=("$(field "$line" seconds)")
        peaks+=("$(echo "$(field "$line" peak_mb) - $(field "$line" idle_mb)" | bc -l)")
    done
    evict "${files[@]}"
    cold_copy=$(copy_seconds "${files[@]}")
    evict "${files[@]}"
    cold_line=$(assemble)
    ours_median=$(median "${ours[@]}")
    copy_median=$(median "${copies[@]}")
    printf '%4s photos (%.1f GB): create %.2f s, flushed copy %.2f s, create/copy %s ' \
        "$count" "$(echo "$bytes / 1000000000" | bc -l)" "$ours_median" "$copy_median" \
        "$(ratio "$ours_median" "$copy_median")"
    printf '(rounds: %s); peak +%.1f MB (largest of the rounds); from outside the file cache: ' \
        "$(for index in "${!ours[@]}"; do ratio "${ours[index]}" "${copies[index]}"; echo -n ' '; done | sed 's/ $//')" \
        "$(printf '%s\n' "${peaks[@]}" | sort -g | tail -n 1)"
    printf 'create %.2f s, copy %.2f s, %s\n' "$(field "$cold_line" seconds)" "$cold_copy" \
        "$(ratio "$(field "$cold_line" seconds)" "$cold_copy")"
done
echo "targets: create/copy <= 1.2 and peak <= +64 MB, for 2,000 photos as for 40"
