#!/usr/bin/env bash
# Checks that two builds draw vector objects alike, byte for byte: the repaint benchmark's objects and the widget
# gallery's vector page. Build views-vector and widget-gallery in both first.
#   bench/image/views/compare_vector_renderings.sh OLD_BUILD_DIR NEW_BUILD_DIR
set -euo pipefail
(($# == 2)) || { echo "usage: $0 OLD_BUILD_DIR NEW_BUILD_DIR" >&2; exit 2; }
root=$(cd "$(dirname "$0")/../../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Writes what one build shows into a folder: the benchmark's pixels, and the gallery page once two shots agree.
render() {
    local build=$1 out=$2
    mkdir -p "$out"
    "$build/bench/views-vector" --write-rendering "$out/objects.raw"
    "$build/tools/widget-gallery" "Vector view" &
    local gallery=$! window previous="" shot
    window=$(xdotool search --sync --name "Widget gallery" | head -1)
    while :; do
        import -window "$window" "$out/page.png"
        shot=$(md5sum <"$out/page.png")
        [[ $shot == "$previous" ]] && break
        previous=$shot
    done
    kill "$gallery"
    wait "$gallery" 2>/dev/null || true
}
export -f render

status=0
"$root/tests/support/with-display.sh" bash -c "render '$1' '$scratch/old' && render '$2' '$scratch/new'"
if cmp -s "$scratch/old/objects.raw" "$scratch/new/objects.raw"; then
    echo "benchmark objects: identical"
else
    echo "benchmark objects: $(cmp -l "$scratch/old/objects.raw" "$scratch/new/objects.raw" | wc -l) bytes differ"
    status=1
fi
differing=$(compare -metric AE "$scratch/old/page.png" "$scratch/new/page.png" null: 2>&1 || true)
echo "gallery vector page: $differing pixels differ"
[[ $differing == 0 ]] || status=1
exit $status
