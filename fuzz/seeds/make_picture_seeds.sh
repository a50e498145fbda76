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

make pcx/rgb.pcx "${ramp[@]}" -type TrueColor
make pcx/palette.pcx "${ramp[@]}" -colors 16 -type Palette
make pcx/two_pages.dcx "${ramp[@]}" \( -size 4x3 xc:green \)

make targa/rgb.tga "${ramp[@]}"
make targa/rle.tga "${ramp[@]}" -compress RLE
make targa/rgba.tga "${fade[@]}"
make targa/palette.tga "${ramp[@]}" -colors 8 -type Palette
make targa/grey_rle.tga "${grey[@]}" -compress RLE

make pxm/raw.ppm "${ramp[@]}"
make pxm/ascii.ppm "${ramp[@]}" -compress none
make pxm/raw.pgm "${grey[@]}"
make pxm/ascii.pgm "${grey[@]}" -compress none
make pxm/deep.pgm "${grey[@]}" -depth 16
make pxm/raw.pbm "${line[@]}"
make pxm/ascii.pbm "${line[@]}" -compress none

make ico/rgba.ico -size 16x16 gradient:none-red -alpha on
make ico/palette.ico -size 16x16 gradient:red-blue -colors 16 -type Palette -alpha off
make ico/two_sizes.ico \( -size 16x16 gradient:red-blue \) \( -size 32x32 gradient:none-green -alpha on \)
make ico/arrow.cur -size 16x16 gradient:none-red -alpha on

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
