#!/bin/bash
# Builds everything and runs every test: the host build of the portable parts (with
# sanitizers) and the Windows build under Wine. Exits non-zero when a test fails or
# when no test ran.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUIREWICK_BUILD:-$root/build}
jobs=$(nproc)

bash "$root/scripts/setup.sh"

cmake -S "$root" -B "$build/host" -DCMAKE_BUILD_TYPE=Debug -DQUIREWICK_SANITIZE=ON >/dev/null
cmake --build "$build/host" -j "$jobs"
cmake -S "$root" -B "$build/win" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build/win" -j "$jobs"

status=0
ctest --test-dir "$build/host" --output-on-failure --no-tests=error -j "$jobs" || status=1
ctest --test-dir "$build/win" --output-on-failure --no-tests=error -j "$jobs" || status=1
# A short fuzz run of each harness; scripts/fuzz.sh runs them longer.
if command -v clang++ >/dev/null 2>&1; then
    bash "$root/scripts/fuzz.sh" 30 || { echo "fuzzing found a crash"; status=1; }
else
    echo "clang++ missing: no fuzz run"
fi
exit $status
