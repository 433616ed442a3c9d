#!/bin/bash
# wine-dpi-session.sh start|stop BUILD_DIR DPI
# A Wine session of its own (BUILD_DIR/wine-dpiDPI: prefix, display, server) whose
# display scale is DPI. Wine 8 reads LogPixels from HKCU\Control Panel\Desktop when a
# process starts, so the usual session, which stays at 96, is never touched.
set -u
action=${1:?start or stop}
build=$(cd "${2:?build folder}" && pwd)
dpi=${3:?dpi}
here=$(cd "$(dirname "$0")" && pwd)
case "$action" in
start)
    bash "$here/wine-session.sh" start "$build" "dpi$dpi" || exit 1
    QW_WINE_STATE="$build/wine-dpi$dpi" "$build/wine-run.sh" reg add 'HKCU\Control Panel\Desktop' \
        /v LogPixels /t REG_DWORD /d "$dpi" /f </dev/null >/dev/null 2>&1 || exit 1
    echo "display scale $dpi dpi"
    ;;
stop)
    bash "$here/wine-session.sh" stop "$build" "dpi$dpi"
    ;;
*)
    echo "usage: $0 start|stop BUILD_DIR DPI" >&2
    exit 2
    ;;
esac
