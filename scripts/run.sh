#!/bin/bash
# Installs what is missing, builds Quirewick.exe and starts it under Wine, in the
# project's prefix (build/win/wine/prefix, the one the tests use, with the Japanese
# font substitutes).
# With a display ($DISPLAY set) the program runs there until it is closed.
# Without one it runs on a virtual display: once its window is up, a screenshot of it
# goes to build/win/quirewick-screenshot.png, Escape closes it, and the exit code is
# printed, so that it can be seen to run without a screen.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUIREWICK_BUILD:-$root/build}
win="$build/win"

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$win" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$win" -j "$(nproc)" --target Quirewick

export WINEPREFIX="$win/wine/prefix" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
exe="$win/Quirewick.exe"
mkdir -p "$win/wine"

if [ -n "${DISPLAY:-}" ]; then
    bash "$root/scripts/wine-session.sh" prefix "$win"
    set +e
    wine "$exe"
    status=$?
    echo "Quirewick exited with code $status"
    exit $status
fi

# No screen: a virtual one of our own, gone when this script ends.
number_file=$(mktemp)
setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" \
    </dev/null >/dev/null 2>&1 &
xvfb=$!
cleanup() {
    kill "$xvfb" 2>/dev/null || true
    rm -f "$number_file"
}
trap cleanup EXIT
for _ in $(seq 100); do
    [ -s "$number_file" ] && break
    sleep 0.1
done
[ -s "$number_file" ] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(tr -d '\n' <"$number_file")"
export DISPLAY
echo "no display: running on the virtual display $DISPLAY"
bash "$root/scripts/wine-session.sh" prefix "$win"

# Wine hands its stderr to the services it starts; a file, not this terminal's pipe.
wine "$exe" </dev/null >/dev/null 2>"$win/quirewick-wine.log" &
program=$!
window=""
for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name '^Quirewick$' 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && break
    kill -0 "$program" 2>/dev/null || break
    sleep 0.2
done
if [ -z "$window" ]; then
    echo "Quirewick showed no window" >&2
    kill "$program" 2>/dev/null || true
    set +e
    wait "$program"
    echo "Quirewick exited with code $?"
    exit 1
fi

sleep 1   # let it paint
screenshot="$win/quirewick-screenshot.png"
import -window "$window" "$screenshot"
echo "screenshot of the main window: $screenshot"
xdotool windowfocus "$window" 2>/dev/null || true
sleep 0.3
xdotool key Escape
set +e
wait "$program"
status=$?
echo "Quirewick exited with code $status"
# Let the prefix's services end while their display still exists.
timeout 20 wineserver -w 2>/dev/null
exit $status
