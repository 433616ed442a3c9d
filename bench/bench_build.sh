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

# make_photos FOLDER: four 4000 x 3000 JPEGs there, photo1..4.jpg (scripts/make_plasma.py,
# the same on every machine), and copies of them as a camera writes them, camera1..4.jpg,
# with a 160 x 120 Exif thumbnail (ImageMagick and exiftool); made once.
make_photos() {
    local images=$1 number camera
    mkdir -p "$images"
    for number in 1 2 3 4; do
        [ -s "$images/photo$number.jpg" ] ||
            python3 "$here/scripts/make_plasma.py" 4000 3000 $number -quality 90 "$images/photo$number.jpg" &
    done
    wait
    for number in 1 2 3 4; do
        camera="$images/camera$number.jpg"
        [ -s "$camera" ] && continue
        convert "$images/photo$number.jpg" -thumbnail 160x120 -strip "$images/small$number.jpg"
        exiftool -q "-ThumbnailImage<=$images/small$number.jpg" -o "$camera.part" \
                 "$images/photo$number.jpg"
        mv "$camera.part" "$camera"
    done
}
