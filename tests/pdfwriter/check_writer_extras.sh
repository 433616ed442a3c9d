#!/bin/bash
# check_writer_extras.sh FILE.pdf [CHECK ...]
# Judges what the writer makes beyond tests/common/check_pdf.sh's checks, with
# poppler. Checks:
#   --flate-image I W H COLOUR BPC  pdfimages -list lists image I (from 0) as W x H
#                               pixels of COLOUR (gray, rgb or index) at BPC bits a
#                               component, encoded with Flate ("image")
#   --exact P SOURCE.ppm        page P, one point a pixel of SOURCE.ppm, shows every
#                               pixel exactly: rendered by pdftoppm at 4 x 72 dpi, each
#                               pixel is a 4 x 4 block of its colour. (Splash smooths
#                               an image drawn at less than four times its size, even
#                               at one pixel a pixel, where it blurs edges and moves
#                               colours by a unit; from four times on it repeats them.)
#   --info KEY VALUE            pdfinfo -isodates reads the document's KEY as VALUE
# Any warning or error a tool prints on stderr fails its check. Prints one line per
# failed check and exits 1 if any failed. Relative paths count from the current folder.
set -u
pdf=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL $pdf: $*"
    failures=$((failures + 1))
}

# run NAME COMMAND...: stdout to $work/NAME.out; false when the command fails or
# says anything on stderr.
run() {
    local name=$1
    shift
    if ! "$@" >"$work/$name.out" 2>"$work/$name.err" || [ -s "$work/$name.err" ]; then
        fail "$* failed: $(head -c 2000 "$work/$name.err")"
        return 1
    fi
}

need_images() {
    [ -f "$work/images.out" ] || run images pdfimages -list "$pdf"
}

need_info() {
    [ -f "$work/info.out" ] || run info pdfinfo -isodates "$pdf"
}

check_flate_image() {
    need_images || return
    local line
    line=$(tail -n +3 "$work/images.out" | awk -v n="$1" '$2 == n { print $4, $5, $6, $8, $9 }')
    [ "$line" = "$2 $3 $4 $5 image" ] ||
        fail "pdfimages -list: image $1 is '$line', expected '$2 $3 $4 $5 image'"
}

check_exact() {
    run render$1 pdftoppm -r 288 -f "$1" -l "$1" -singlefile "$pdf" "$work/exact$1" || return
    local result
    result=$(python3 "$here/compare_render.py" "$work/exact$1.ppm" "$2" 4 2>&1) ||
        fail "pdftoppm: page $1 against $2: $result"
}

check_info() {
    need_info || return
    local value
    value=$(sed -n "s/^$1: *//p" "$work/info.out")
    [ "$value" = "$2" ] || fail "pdfinfo: $1 is '$value', expected '$2'"
}

while [ $# -gt 0 ]; do
    case "$1" in
    --flate-image) check_flate_image "$2" "$3" "$4" "$5" "$6"; shift 6 ;;
    --exact) check_exact "$2" "$3"; shift 3 ;;
    --info) check_info "$2" "$3"; shift 3 ;;
    *) fail "unknown check '$1'"; shift ;;
    esac
done
[ "$failures" -eq 0 ]
