#!/bin/bash
# assemble_inputs.sh start|stop FOLDER: the inputs of assemble_test that are made on
# the host. start writes the large PNGs, a plasma JPEG, the pictures for the resolution
# limit in FOLDER/scaling and, where this machine lets it mount one, a small full volume
# FOLDER/full holding old.pdf and a filler.
# stop unmounts that volume.
set -u
folder=$2
here=$(cd "$(dirname "$0")" && pwd)
case "$1" in
start)
    mkdir -p "$folder"
    python3 "$here/make_large_pngs.py" "$folder" || exit 1
    python3 "$here/../../scripts/make_plasma.py" 256 256 3 -quality 95 "$folder/plasma.jpg" || exit 1
    # A scan of three pages of three sizes, and pictures that state their resolution:
    # 300 dpi by PNG pHYs, 150 by 100 dpi by JFIF, none at all.
    convert -size 40x30 xc:red -size 60x20 xc:lime -size 30x50 xc:blue "$folder/scan.tif" || exit 1
    convert -size 600x300 xc:red -units PixelsPerInch -density 300 "$folder/dpi300.png" || exit 1
    convert -size 300x200 xc:blue -units PixelsPerInch -density 150x100 -quality 95 \
        "$folder/dpi150x100.jpg" || exit 1
    convert -size 64x48 xc:lime +set units -strip "$folder/no_dpi.png" || exit 1
    # Pictures for the resolution limit: a phone's photo of 4000 x 3000, the same tagged
    # 6 (its bytes otherwise the same), a photo small enough to keep, a 600 dpi scan of
    # A4 with hard edges, a transparent and a grey PNG, and a CMYK JPEG, which
    # libjpeg-turbo leaves to WIC.
    scaling=$folder/scaling
    mkdir -p "$scaling"
    python3 "$here/../../scripts/make_plasma.py" 4000 3000 26 -quality 92 "$scaling/photo.jpg" || exit 1
    rm -f "$scaling/photo_6.jpg"
    exiftool -q -n -Orientation=6 -o "$scaling/photo_6.jpg" "$scaling/photo.jpg" || exit 1
    python3 "$here/../../scripts/make_plasma.py" 1000 750 27 -quality 92 "$scaling/small.jpg" || exit 1
    convert -size 4960x7016 pattern:bricks -colorspace Gray -depth 8 -units PixelsPerInch \
        -density 600 "$scaling/scan.png" || exit 1
    python3 "$here/../../scripts/make_plasma.py" 2000 1500 28 "$scaling/plasma.png" || exit 1
    convert "$scaling/plasma.png" \( -size 1500x2000 gradient: -rotate 90 \) -alpha off \
        -compose CopyOpacity -composite "$scaling/alpha.png" || exit 1
    convert "$scaling/plasma.png" -colorspace Gray "$scaling/grey.png" || exit 1
    convert "$scaling/plasma.png" -colorspace CMYK -quality 92 "$scaling/cmyk.jpg" || exit 1
    rm -f "$scaling/plasma.png"
    mkdir -p "$folder/full"
    mountpoint -q "$folder/full" && umount "$folder/full"
    rm -rf "$folder/full"/*
    if mount -t tmpfs -o size=128k tmpfs "$folder/full" 2>/dev/null; then
        head -c 4096 /dev/urandom >"$folder/full/old.pdf"
        dd if=/dev/zero of="$folder/full/filler" bs=1k count=108 status=none
    fi
    exit 0
    ;;
stop)
    mountpoint -q "$folder/full" && umount "$folder/full"
    exit 0
    ;;
esac
exit 1
