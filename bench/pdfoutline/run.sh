#!/usr/bin/env bash
# The PDF writer choice of docs/benchmark.md, measured again: a 3,000-page listing written
# (a) by cairo with pango and (b) by Qt's writer plus our appended outline, each ROUNDS
# times in turn; prints median time, peak memory, file size, and whether pdftotext gives
# the drawn text back. Needs libcairo2-dev and libpango1.0-dev, which the build does not.
#   bench/pdfoutline/run.sh [BUILD_DIR] [PAGES] [ROUNDS]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build}"
pages="${2:-3000}"
rounds="${3:-3}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

gcc -O2 -o "$work/cairo_listing" "$here/cairo_listing.c" $(pkg-config --cflags --libs pangocairo cairo-pdf)
g++ -O2 -std=c++20 -fPIC -I"$root" -o "$work/qt_listing" "$here/qt_listing.cpp" \
    "$build/core/libtovrik_core.a" $(pkg-config --cflags --libs Qt6Gui)
gcc -O2 -o "$work/expected_text" "$here/expected_text.c"

measure() { # name command...
    local name=$1
    shift
    for ((i = 0; i < rounds; ++i)); do
        /usr/bin/time -f "%e %M" -o "$work/$name.time.$i" "$@" 2>/dev/null >/dev/null
    done
    cat "$work/$name".time.* | sort -n | awk -v n="$name" '
        { t[NR] = $1; if ($2 > m) m = $2 } END { printf "%-12s median %6.2f s  peak %6d KB\n", n, t[int((NR + 1) / 2)], m }'
}
measure qt-only "$work/qt_listing" "$pages" "$work/qn.pdf" --no-outline
measure qt+outline "$work/qt_listing" "$pages" "$work/q.pdf"
measure cairo "$work/cairo_listing" "$pages" "$work/c.pdf"

"$work/expected_text" "$pages" | tr -s ' ' | sed 's/^ //' >"$work/expected.txt"
for f in qn q c; do
    size=$(stat -c %s "$work/$f.pdf")
    pdftotext -layout "$work/$f.pdf" - | tr -d '\f' | tr -s ' ' | sed 's/^ //' | grep -v '^$' >"$work/$f.txt"
    same=differs
    cmp -s "$work/expected.txt" "$work/$f.txt" && same="same text"
    printf '%-12s %10d bytes  %s\n' "$f.pdf" "$size" "$same"
done
