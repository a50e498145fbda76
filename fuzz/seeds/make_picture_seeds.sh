#!/usr/bin/env bash
# Makes the small seeds of the pcx, targa, pxm, ico, gif_picture and picture_png fuzzers with ImageMagick: a file of
# each kind that their readers tell apart, a few pixels each, so that a run starts from inside every format.
set -euo pipefail
cd "$(dirname "$0")"
convert=convert-im6
ramp=(-size 8x6 gradient:red-blue)
fade=(-size 8x6 gradient:none-red -alpha on)
line=(-size 9x5 xc:white -fill black -draw "line 0,0 8,4")
grey=(-size 7x5 gradient:black-white -colorspace Gray)
# make_as FORMAT FILE ARGUMENTS...: writes FILE in ImageMagick's FORMAT; make FILE ARGUMENTS... by its extension.
make_as() {
    local format=$1 file=$2
    shift 2
    mkdir -p "$(dirname "$file")"
    "$convert" "$@" -strip "$format:$file"
}
make() { make_as "${1##*.}" "$@"; }
# as_cursor FILE X Y: makes the one-image icon FILE a cursor whose hot spot is (X, Y), as ImageMagick writes only icons.
as_cursor() {
    local file=$1
    printf '\x02' | dd of="$file" bs=1 seek=2 conv=notrunc status=none
    # The entry's two 16-bit fields after its reserved byte, little-endian.
    printf "$(printf '\\x%02x\\x00\\x%02x\\x00' "$2" "$3")" | dd of="$file" bs=1 seek=10 conv=notrunc status=none
}

make pcx/rgb.pcx "${ramp[@]}" -type TrueColor
make pcx/palette.pcx "${ramp[@]}" -colors 16 -type Palette
make pcx/two_pages.dcx "${ramp[@]}" \( -size 4x3 xc:green \)

make targa/rgb.tga "${ramp[@]}"
make targa/rle.tga "${ramp[@]}" -compress RLE
make targa/rgba.tga "${fade[@]}"
make targa/palette.tga "${ramp[@]}" -colors 8 -type Palette
make targa/grey_rle.tga "${grey[@]}" -compress RLE

# Gradients have 16 bits a sample until told otherwise.
make pxm/raw.ppm "${ramp[@]}" -depth 8
make pxm/ascii.ppm "${ramp[@]}" -depth 8 -compress none
make pxm/deep.ppm "${ramp[@]}" -depth 16
make pxm/raw.pgm "${grey[@]}" -depth 8
make pxm/ascii.pgm "${grey[@]}" -depth 8 -compress none
make pxm/deep.pgm "${grey[@]}" -depth 16
make pxm/raw.pbm "${line[@]}"
make pxm/ascii.pbm "${line[@]}" -compress none

make ico/rgba.ico -size 16x16 gradient:none-red -alpha on
make ico/palette.ico -size 16x16 gradient:red-blue -colors 16 -type Palette -alpha off
make ico/two_sizes.ico \( -size 16x16 gradient:red-blue \) \( -size 32x32 gradient:none-green -alpha on \)
# Cursors are read only with a palette; the arrow's tip is its hot spot.
make_as ico ico/arrow.cur -size 16x16 gradient:white-gray -fill black -stroke blue \
    -draw "polygon 1,1 1,14 5,11 8,16 10,15 7,10 12,10" -alpha off -colors 16 -type Palette
as_cursor ico/arrow.cur 1 1

make gif_picture/plain.gif "${ramp[@]}" -colors 16
make gif_picture/interlaced.gif "${ramp[@]}" -interlace GIF
make gif_picture/transparent.gif "${fade[@]}"
make gif_picture/animated.gif -delay 10 -dispose Background -loop 0 \( -size 8x6 xc:red \) \
    \( -size 4x3 xc:blue -repage 8x6+2+1 \) \( "${fade[@]}" -dispose Previous \)

make picture_png/palette.png "${ramp[@]}" -colors 8 -type Palette -define png:color-type=3
make_as png8 picture_png/palette_alpha.png "${fade[@]}" -colors 8
make picture_png/bilevel.png "${line[@]}" -monochrome
make picture_png/grey16.png "${grey[@]}" -depth 16 -define png:bit-depth=16 -define png:color-type=0
make picture_png/grey_alpha.png "${grey[@]}" -alpha on -define png:color-type=4
make_as png48 picture_png/rgb48.png "${ramp[@]}" -depth 16
make picture_png/interlaced_rgba.png "${fade[@]}" -interlace PNG -define png:color-type=6
