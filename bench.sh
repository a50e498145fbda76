#!/usr/bin/env bash
# Runs every benchmark, or those of one group: ./bench.sh swf. Fails when a target is missed.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/steps.sh

scripts/setup.sh program tests
build release ON benchmarks

found=0 missed=0
for program in build/bench/${1:-*} build/bench/${1:+$1-*}; do
    [[ -f $program && -x $program ]] || continue
    found=1
    tests/support/with-display.sh "$program" || missed=1
done
((found)) || {
    echo "error: there is no benchmark${1:+ in the group '$1'}" >&2
    exit 1
}
exit "$missed"
