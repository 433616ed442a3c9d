#!/bin/bash
# turbo_inputs.sh FOLDER: the JPEGs that the libjpeg-turbo codec tests read, made on the
# host with libjpeg-turbo's own cjpeg and djpeg and ImageMagick from plasma pictures
# (scripts/make_plasma.py), and djpeg's picture sizes at each scale.
set -eu
folder=$1
here=$(cd "$(dirname "$0")" && pwd)
plasma="$here/../../scripts/make_plasma.py"
mkdir -p "$folder"
cd "$folder"

# An odd size, so that each scale rounds its sides up.
python3 "$plasma" 1001 667 7 photo.ppm
cjpeg -quality 92 -sample 2x2 photo.ppm >ycc420.jpg
cjpeg -quality 92 -sample 1x1 photo.ppm >ycc444.jpg
cjpeg -quality 92 -sample 2x1 -progressive photo.ppm >progressive.jpg
cjpeg -quality 92 -grayscale photo.ppm >gray.jpg
cjpeg -quality 92 -rgb photo.ppm >rgb.jpg
convert photo.ppm -colorspace CMYK -quality 92 cmyk.jpg
# Small, for the damaged copies the decoder test makes.
python3 "$plasma" 96 64 8 small.ppm
cjpeg -quality 80 small.ppm >small.jpg
# The encoder's source picture, in a format WIC reads.
python3 "$plasma" 640 427 9 encoder_source.png

: >djpeg_sizes.txt
for denominator in 1 2 4 8; do
    # A binary PPM header: P6, width, height on the next line.
    size=$(djpeg -scale "1/$denominator" -ppm ycc420.jpg | head -c 64 | sed -n 2p)
    echo "$denominator $size" >>djpeg_sizes.txt
done
rm -f photo.ppm small.ppm
