#!/bin/bash
# check_orientation.sh OUTPUT_FOLDER FIXTURES [LIMIT]: for every PDF there with a .rect
# file (the source's path below FIXTURES, page width and height, draw width and
# height, offsets from the lower left, and for a page turned by hand its turn in
# degrees clockwise), renders the page with pdftoppm (a pixel a point, ten for a small
# picture, so that the blend at block edges stays a small part of it), cuts out the
# draw rectangle and compares it with the source as a viewer shows it: ImageMagick's
# -auto-orient, then its -rotate by the turn, composed over white, scaled to that
# rectangle without smoothing. Fails above a small RMSE (LIMIT, when given), or when
# there is nothing to check.
set -u
out=$1
fixtures=$2
# Normalised RMSE: the embedded fixtures reach 0.04 from the blend at block edges; a
# re-encoded copy, its colour subsampled, nearly 0.08 (give 0.15 for those); a wrong
# turn or flip is above 0.44.
limit=${3:-0.08}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
count=0
for pdf in "$out"/*.pdf; do
    name=$(basename "$pdf" .pdf)
    [ -e "$out/$name.rect" ] || continue
    read -r source pageW pageH drawW drawH offX offY turn < "$out/$name.rect"
    rotate=()
    [ -n "$turn" ] && rotate=(-rotate "$turn")
    k=1
    [ "$drawW" -lt 100 ] && k=10
    drawW=$((drawW * k)) drawH=$((drawH * k)) offX=$((offX * k))
    top=$(((pageH - offY) * k - drawH))
    pdftoppm -r $((72 * k)) -singlefile "$pdf" "$work/page" 2>"$work/err" || { echo "FAIL $name: pdftoppm"; status=1; continue; }
    size=$(identify -format '%wx%h' "$work/page.ppm")
    if [ "$size" != "$((pageW * k))x$((pageH * k))" ]; then
        echo "FAIL $name: page of $size pixels, expected $((pageW * k))x$((pageH * k))"
        status=1
        continue
    fi
    convert "$work/page.ppm" -crop "${drawW}x${drawH}+${offX}+${top}" +repage "$work/drawn.png"
    convert "$fixtures/$source" -auto-orient "${rotate[@]}" +repage -background white -flatten -filter point \
            -resize "${drawW}x${drawH}!" "$work/want.png"
    rmse=$(compare -metric RMSE "$work/drawn.png" "$work/want.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/')
    if awk -v r="$rmse" -v l="$limit" 'BEGIN { exit !(r <= l) }'; then
        echo "ok   $name rmse $rmse"
    else
        echo "FAIL $name: rmse $rmse above $limit"
        status=1
    fi
    count=$((count + 1))
done
if [ "$count" -eq 0 ]; then
    echo "no PDF with a .rect file in $out"
    exit 1
fi
exit $status
