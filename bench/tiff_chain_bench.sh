#!/bin/bash
# tiff_chain_bench.sh [PAGES [ROUNDS [LIMIT]] [BUILD_DIR [TREE]]]: under Wine, Create's
# assembly of a TIFF of PAGES pages (default 16, 1600 x 1200 each) whose last directory
# links back to its first, against the same pages in a TIFF whose chain ends: medians
# of ROUNDS runs (default 3) and their ratio, and the platform decoder's frame count and
# open time of each. Each assembly is stopped after LIMIT seconds (default 120). Given
# an exported older TREE, measures that tree with the same bench (its crafted-TIFF
# writer copied in).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
pages=${1:-16}
rounds=${2:-3}
limit=${3:-120}
build=${4:-${QUIREWICK_BUILD:-$here/build}/bench}
tree=${5:-$here}
if [ "$tree" != "$here" ]; then
    mkdir -p "$tree/tests/common"
    cp "$here/tests/common/crafted_tiff.h" "$tree/tests/common/crafted_tiff.h"
fi
. "$here/bench/bench_build.sh"
build_bench tiff_chain_bench

work="$build/bench/tiff_chain"
rm -rf "$work"
mkdir -p "$work"
bash "$here/scripts/wine-session.sh" start "$build" >/dev/null
trap 'bash "$here/scripts/wine-session.sh" stop "$build" >/dev/null; rm -rf "$work"' EXIT
windows() { local path="Z:$1"; echo "${path//\//\\}"; }
"$build/wine-run.sh" "$build/bench/tiff_chain_bench.exe" "$(windows "$work")" "$pages" "$rounds" "$limit"
