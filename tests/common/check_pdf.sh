#!/bin/bash
# check_pdf.sh FILE.pdf [CHECK ...]
# Judges one PDF with independent readers. Always: `qpdf --check` passes. Checks:
#   --pages N                 pdfinfo counts N pages; for N = 0 qpdf counts them, as
#                             poppler refuses every file without pages ("Invalid page
#                             count 0"), and then no other poppler check may follow
#   --page-size P W H         page P (from 1) measures W x H points
#   --images N                pdfimages -list lists N images in the whole file
#   --image I W H COLOUR      image I (from 0, as pdfimages numbers them) is W x H
#                             pixels, COLOUR gray, rgb or cmyk, with encoding jpeg
#   --extract I FILE          pdfimages -all gives image I as a .jpg equal to FILE (cmp)
#   --pixel P X Y RRGGBB TOL  page P rendered by pdftoppm at 72 dpi (one pixel per
#                             point) has at pixel X,Y, counted from the top left, a
#                             colour within TOL of RRGGBB in every channel
#   --pdfjs                   pdf.js opens every page and decodes every image on it
#   --flate-image I W H COLOUR BPC  image I is W x H pixels of COLOUR (gray, rgb or
#                             index) at BPC bits a component, encoded with Flate
#   --exact P SOURCE.ppm      page P, one point a pixel of SOURCE.ppm, shows every
#                             pixel exactly: rendered at 4 x 72 dpi, each pixel is a
#                             4 x 4 block of its colour (poppler smooths an image drawn
#                             at less than four times its size, even one to one)
#   --info KEY VALUE          pdfinfo -isodates reads the document's KEY as VALUE
#   --book JSON               qpdf, pdf.js and pdfinfo agree that the version, page
#                             layout, page mode, reading direction and outline are
#                             JSON's (see book_readers.py)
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

# Each tool runs once per file, the first time a check needs its output. These run
# in this shell, never in a command substitution, so that their failures count.
need_pdfinfo() {
    [ -f "$work/pdfinfo.out" ] || run pdfinfo pdfinfo -f 1 -l 100000 "$pdf"
}

need_images() {
    [ -f "$work/images.out" ] || run images pdfimages -list "$pdf"
}

need_info() {
    [ -f "$work/info.out" ] || run info pdfinfo -isodates "$pdf"
}

need_extract() {
    [ -d "$work/extract" ] && return
    mkdir "$work/extract"
    run extract pdfimages -all "$pdf" "$work/extract/img"
}

need_render() {
    [ -f "$work/page$1.ppm" ] || run render$1 pdftoppm -r 72 -f "$1" -l "$1" -singlefile \
        "$pdf" "$work/page$1"
}

check_pages() {
    if [ "$1" = 0 ]; then
        run npages qpdf --show-npages "$pdf" || return
        [ "$(cat "$work/npages.out")" = 0 ] || fail "qpdf: $(cat "$work/npages.out") pages, expected 0"
        return
    fi
    need_pdfinfo || return
    local pages
    pages=$(awk '/^Pages:/ { print $2 }' "$work/pdfinfo.out")
    [ "$pages" = "$1" ] || fail "pdfinfo: $pages pages, expected $1"
}

check_page_size() {
    need_pdfinfo || return
    local size
    size=$(awk -v page="$1" '$1 == "Page" && $2 == page && $3 == "size:" { print $4, $6 }' \
           "$work/pdfinfo.out")
    awk -v size="$size" -v w="$2" -v h="$3" \
        'BEGIN { split(size, s, " "); exit !(size != "" && s[1] == w + 0 && s[2] == h + 0) }' \
        || fail "pdfinfo: page $1 measures '$size', expected $2 x $3"
}

check_image_count() {
    need_images || return
    local count
    count=$(tail -n +3 "$work/images.out" | wc -l)
    [ "$count" = "$1" ] || fail "pdfimages -list: $count images, expected $1"
}

check_image() {
    need_images || return
    local line
    line=$(tail -n +3 "$work/images.out" | awk -v n="$1" '$2 == n { print $4, $5, $6, $9 }')
    [ "$line" = "$2 $3 $4 jpeg" ] || fail "pdfimages -list: image $1 is '$line', expected '$2 $3 $4 jpeg'"
}

check_extract() {
    need_extract || return
    local file
    file=$(ls "$work/extract/img-$(printf %03d "$1")".* 2>/dev/null)
    case "$file" in
    "") fail "pdfimages -all: no image $1" ;;
    *.jpg) cmp -s "$file" "$2" || fail "pdfimages -all: image $1 differs from $2" ;;
    *) fail "pdfimages -all: image $1 came out as $file, not as JPEG" ;;
    esac
}

check_pixel() {
    need_render "$1" || return
    local colour
    colour=$(convert "$work/page$1.ppm" -format "%[hex:p{$2,$3}]" info: 2>&1)
    awk -v got="$colour" -v want="$4" -v tolerance="$5" 'function channel(hex, i) {
            digits = "0123456789ABCDEF"
            high = index(digits, substr(toupper(hex), i, 1))
            low = index(digits, substr(toupper(hex), i + 1, 1))
            return high && low ? (high - 1) * 16 + low - 1 : -1000
        }
        BEGIN {
            if (length(got) < 6) exit 1
            for (i = 1; i <= 5; i += 2) {
                d = channel(got, i) - channel(want, i)
                if (d > tolerance || -d > tolerance) exit 1
            }
        }' || fail "pdftoppm: page $1 pixel $2,$3 is '$colour', expected $4 (within $5)"
}

check_pdfjs() {
    run pdfjs node "$here/pdfjs_check.mjs" "$pdf" || return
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

check_book() {
    run book python3 "$here/book_readers.py" "$pdf" "$1"
}

run qpdf qpdf --check "$pdf" && grep -q "No syntax or stream encoding errors" "$work/qpdf.out" \
    || fail "qpdf --check: $(cat "$work/qpdf.out")"

while [ $# -gt 0 ]; do
    case "$1" in
    --pages) check_pages "$2"; shift 2 ;;
    --page-size) check_page_size "$2" "$3" "$4"; shift 4 ;;
    --images) check_image_count "$2"; shift 2 ;;
    --image) check_image "$2" "$3" "$4" "$5"; shift 5 ;;
    --extract) check_extract "$2" "$3"; shift 3 ;;
    --pixel) check_pixel "$2" "$3" "$4" "$5" "$6"; shift 6 ;;
    --pdfjs) check_pdfjs; shift ;;
    --flate-image) check_flate_image "$2" "$3" "$4" "$5" "$6"; shift 6 ;;
    --exact) check_exact "$2" "$3"; shift 3 ;;
    --info) check_info "$2" "$3"; shift 3 ;;
    --book) check_book "$2"; shift 2 ;;
    *) fail "unknown check '$1'"; shift ;;
    esac
done
[ "$failures" -eq 0 ]
