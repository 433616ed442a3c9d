#!/bin/bash
# drop_bench.sh [BUILD_DIR] [SOURCE_TREE]
# Builds bench/drop_bench.cpp against SOURCE_TREE (default: this tree; give an exported
# older tree to get its figures with the same bench), makes folders of 1,000 and 5,000
# small JPEGs and runs the bench under Wine in its own session: for each folder the bare
# FindFirstFileW walk, the drop until listed, their ratio and the window's longest wait.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/bench}
tree=${2:-$here}
. "$here/bench/bench_build.sh"
build_bench drop_bench

# Small photos from the project's own picture script (the same on every machine),
# every file a copy of one, named as a camera names them.
folders=()
for count in 1000 5000; do
    folder="$build/bench/drop$count"
    if [ ! -f "$folder.complete" ]; then
        rm -rf "$folder"
        mkdir -p "$folder"
        python3 "$here/scripts/make_plasma.py" 64 48 7 -quality 85 "$folder/IMG_00001.jpg"
        python3 - "$folder" "$count" <<'COPIES'
import shutil, sys
folder, count = sys.argv[1], int(sys.argv[2])
for number in range(2, count + 1):
    shutil.copyfile(folder + "/IMG_00001.jpg", "%s/IMG_%05d.jpg" % (folder, number))
COPIES
        touch "$folder.complete"
    fi
    file="Z:$folder"
    folders+=("${file//\//\\}")
done

bash "$tree/scripts/wine-session.sh" start "$build" >/dev/null
trap 'bash "$tree/scripts/wine-session.sh" stop "$build" >/dev/null' EXIT
"$build/wine-run.sh" "$build/bench/drop_bench.exe" "${folders[@]}"
