#!/bin/bash
# wine-session.sh start|stop|prefix BUILD_DIR [NAME]
# start: one virtual display and one persistent wineserver for a test run, on the
# build's own Wine prefix (created once, with the Japanese font substitutes, and reused).
# stop: ends both. The display name is left in BUILD_DIR/wine/display for wine-run.sh.
# prefix: only creates that prefix when it is missing (on the current $DISPLAY, if any),
# for scripts/run.sh; no display, no server left running.
# NAME gives a session of its own beside the usual one (BUILD_DIR/wine-NAME: its own
# prefix, display and server), for tests that change the prefix's settings.
set -u
action=${1:?start or stop}
build=$(cd "${2:?build folder}" && pwd)
state="$build/wine${3:+-$3}"
mkdir -p "$state"
export WINEPREFIX="$state/prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

display_alive() {
    [ -f "$state/xvfb.pid" ] && kill -0 "$(cat "$state/xvfb.pid")" 2>/dev/null
}

start_display() {
    display_alive && return 0
    rm -f "$state/display" "$state/display.num"
    # -displayfd picks a free display, so several build folders can run at once.
    setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp \
        3>"$state/display.num" </dev/null >/dev/null 2>&1 &
    echo $! >"$state/xvfb.pid"
    for _ in $(seq 100); do
        [ -s "$state/display.num" ] && break
        sleep 0.1
    done
    [ -s "$state/display.num" ] || { echo "Xvfb did not start" >&2; return 1; }
    echo ":$(tr -d '\n' <"$state/display.num")" >"$state/display"
    start_window_manager
}

# Every Windows desktop has a window manager. Without one, Wine waits about 2 s for
# each window it hides, and activation and focus do not behave as on Windows.
# Its own configuration leaves Alt+Space to the program, which opens the window's system
# menu with it as on Windows; openbox's default takes it for a menu of its own.
start_window_manager() {
    command -v openbox >/dev/null 2>&1 || return 0
    local config="$state/openbox-rc.xml"
    sed '/<keybind key="A-space">/,/<\/keybind>/d' /etc/xdg/openbox/rc.xml >"$config"
    DISPLAY=$(cat "$state/display") setsid openbox --sm-disable --config-file "$config" \
        </dev/null >"$state/openbox.log" 2>&1 &
    echo $! >"$state/openbox.pid"
    # openbox owns the screen's WM_S0 selection once it manages the display.
    for _ in $(seq 50); do
        DISPLAY=$(cat "$state/display") xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null \
            | grep -q 'window id' && return 0
        sleep 0.1
    done
}

# The proportional IPA face: its half-width letters are narrow like the Windows UI
# fonts, so labels sized for Windows fit.
japanese_face="IPAPGothic"

boot_prefix() {
    local ready="$WINEPREFIX/.quirewick-ready"
    [ "$(cat "$ready" 2>/dev/null)" = "$japanese_face" ] && return 0
    [ -f "$ready" ] || {
        rm -rf "$WINEPREFIX"
        wineboot -i </dev/null >"$state/wineboot.log" 2>&1
        wineserver -w
    }
    local key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
    for face in "MS Shell Dlg" "MS Shell Dlg 2" "MS UI Gothic" "MS Gothic"; do
        wine reg add "$key" /v "$face" /t REG_SZ /d "$japanese_face" /f </dev/null \
            >>"$state/wineboot.log" 2>&1
    done
    wineserver -w
    echo "$japanese_face" >"$ready"
}

case "$action" in
start)
    start_display || exit 1
    DISPLAY=$(cat "$state/display"); export DISPLAY
    boot_prefix || exit 1
    # One server for the whole run, so each test does not pay for starting one.
    setsid wineserver -p </dev/null >/dev/null 2>&1
    # Start the prefix's services now, detached from any test's output.
    setsid wine reg query 'HKCU\Software' </dev/null >/dev/null 2>&1
    echo "wine session on $DISPLAY, prefix $WINEPREFIX"
    ;;
prefix)
    boot_prefix || exit 1
    echo "wine prefix $WINEPREFIX"
    ;;
stop)
    wineserver -k 2>/dev/null
    if [ -f "$state/openbox.pid" ]; then kill "$(cat "$state/openbox.pid")" 2>/dev/null; fi
    rm -f "$state/openbox.pid"
    if display_alive; then kill "$(cat "$state/xvfb.pid")"; fi
    rm -f "$state/xvfb.pid" "$state/display" "$state/display.num"
    echo "wine session stopped"
    ;;
*)
    echo "usage: $0 start|stop|prefix BUILD_DIR" >&2
    exit 2
    ;;
esac
