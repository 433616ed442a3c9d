#!/bin/bash
# Builds the libFuzzer harness with clang and runs it for SECONDS (default 300) on
# the JPEG loader and the save, starting from the writer's JPEG fixtures. Exits
# non-zero on a crash; the crashing input is left in build/fuzz/crashes.
# Usage: bash scripts/fuzz.sh [SECONDS]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUIREWICK_BUILD:-$root/build}/fuzz
seconds=${1:-300}
command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is missing" >&2; exit 1; }
cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
mkdir -p "$build/corpus" "$build/crashes"
"$build/jpeg_load_fuzz" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$build/crashes/" "$build/corpus" "$root/tests/pdfwriter/fixtures" \
    2>"$build/last_run.log" || { tail -n 40 "$build/last_run.log" >&2; exit 1; }
grep -E '^stat::number_of_executed_units' "$build/last_run.log" || true
