#!/usr/bin/env bash
# Runs one fuzzer of build-fuzz for a number of minutes, from a corpus that it keeps between runs.
#
#   fuzz/run.sh NAME [MINUTES] [LIBFUZZER OPTIONS...]
#
# The corpus build-fuzz/corpus/NAME starts from the seeds in fuzz/seeds/NAME. The SWF reader's also starts from
# a random sample of the movies in ../shared/samples/swf, when that folder is there: all of them would take the
# fuzzer's time in loading rather than in trying.
#
# The image readers' fuzzers are held to what a picture may cost (see fuzz/image/codecs/read_params_and_pixels.h):
# 64 MB + 20 bytes a pixel of memory, and 1 s + 150 ns a pixel + 0.3 s a megabyte of input of time, for the most
# pixels P that their longest input can hold at the densest its format allows. The fuzz build's sanitizers double
# the memory and add their own quarantine of freed memory, and make the time eight times as long. A line below
# names a fuzzer, that density in pixels per byte and the longest input tried: long enough that an input can declare
# the largest picture that a reader takes, where that length is not too slow to try. A JPEG 2000 code stream holds a
# plain area of any size in a few bytes, so any of its inputs may declare the largest.
set -euo pipefail
cd "$(dirname "$0")/.."
name=${1:?usage: fuzz/run.sh NAME [MINUTES] [LIBFUZZER OPTIONS...]}
minutes=${2:-5}
shift $(($# < 2 ? $# : 2))

fuzzer=build-fuzz/fuzz/$name
[[ -x $fuzzer ]] || { echo "build it first: cmake --build --preset fuzz -t ${name}_fuzzer" >&2; exit 2; }
corpus=build-fuzz/corpus/$name
mkdir -p "$corpus"
[[ -d fuzz/seeds/$name ]] && cp -n fuzz/seeds/"$name"/* "$corpus"/

samples=../shared/samples/swf
if [[ $name == swf_reader && -d $samples ]]; then
    find "$samples" -type f -size -64k -print0 | shuf -z -n 24 | xargs -0 -r cp -n -t "$corpus"
fi

image_fuzzers='
# fuzzer        pixels/byte max_len
bmp             128         1048576
camera_raw      8           1048576
dicom           512         131072
gif             2731        131072
gif_picture     2731        131072
ico             8256        65536
image_io        11200       131072
jpeg            512         524288
jpeg2000        178956970   131072
lossless_jpeg   8           1048576
packed_dib      128         1048576
pcx             252         1048576
picture_png     8256        65536
png             8256        65536
psd             1032        131072
pxm             8           1048576
raw_pixels      8           1048576
targa           128         1048576
tiff            11200       131072
wbmp            8           1048576
'
limits=(-timeout=10 -rss_limit_mb=2048)
read -r density max_len < <(awk -v name="$name" '$1 == name { print $2, $3 }' <<<"$image_fuzzers") || true
if [[ -n ${density:-} ]]; then
    most_pixels=$((density * max_len < 178956970 ? density * max_len : 178956970))
    allowance_mb=$((64 + (20 * most_pixels + 1048575) / 1048576))
    seconds=$(awk -v p="$most_pixels" -v b="$max_len" 'BEGIN { t = 8 * (1 + 150e-9 * p + 0.3 * b / 1048576); print int(t) + 1 }')
    # Without -len_control=0 the inputs would grow from a few bytes and stay below a few kilobytes in minutes.
    limits=(-max_len="$max_len" -len_control=0 -rss_limit_mb=$((2 * allowance_mb + 256))
        -malloc_limit_mb="$allowance_mb" -timeout="$seconds")
    export REELPOST_FUZZ_PIXELS_PER_BYTE=$density
fi

# Fontconfig keeps its cache for the life of the process, as the tests' leak checker is told too.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/support/lsan.supp}
echo "${limits[*]}" >&2
exec "$fuzzer" -max_total_time=$((minutes * 60)) "${limits[@]}" "$@" "$corpus"
