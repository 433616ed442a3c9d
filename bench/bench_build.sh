# Sourced by the bench scripts, with here (this tree), build and tree set. build_bench
# TARGET makes build and tree full paths, runs the setup script (of tree, whose build
# needs its external/ sources, and of this tree, for the bench's own tools) and builds
# the bench program TARGET in build against tree; an older tree gets this tree's bench/
# first, so the same bench measures it.
build_bench() {
    mkdir -p "$build"
    build=$(cd "$build" && pwd)
    tree=$(cd "$tree" && pwd)
    bash "$tree/scripts/setup.sh" >/dev/null
    if [ "$tree" != "$here" ]; then
        bash "$here/scripts/setup.sh" >/dev/null
        rm -rf "$tree/bench"
        cp -r "$here/bench" "$tree/bench"
    fi
    grep -q 'add_subdirectory(bench)' "$tree/CMakeLists.txt" ||
        { echo "$tree/CMakeLists.txt lacks add_subdirectory(bench)" >&2; exit 1; }
    cmake -S "$tree" -B "$build" -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_TOOLCHAIN_FILE="$tree/cmake/mingw-w64-x86_64.cmake" >/dev/null
    cmake --build "$build" -j 4 --target "$1" >/dev/null
}
