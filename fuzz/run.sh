#!/usr/bin/env bash
# Runs one fuzzer of build-fuzz for a number of minutes, from a corpus that it keeps between runs.
#
#   fuzz/run.sh NAME [MINUTES] [LIBFUZZER OPTIONS...]
#
# The corpus build-fuzz/corpus/NAME starts from the seeds in fuzz/seeds/NAME. The SWF reader's also starts from
# a random sample of the movies in ../shared/samples/swf, when that folder is there: all of them would take the
# fuzzer's time in loading rather than in trying.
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

# Fontconfig keeps its cache for the life of the process, as the tests' leak checker is told too.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/support/lsan.supp}
exec "$fuzzer" -max_total_time=$((minutes * 60)) -timeout=10 -rss_limit_mb=2048 "$@" "$corpus"
