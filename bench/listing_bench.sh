#!/usr/bin/env bash
# The listing of every procedure of the generated 65,534-line module against its peers,
# measured in one run, with page headers, the file's line numbers, colour and (in the PDF)
# bookmarks on: tovrik-list listing --all -o against pr -n (text), and --pdf against paps
# (PostScript of the same text in UTF-8, 9-point IPAGothic, with its page header). Then the
# same module cut at procedure ends into a project of 300 modules: listing PROJECT --all -o
# against pr -n over the 300 files. Prints the median time of each, the ratios, and the
# peak memory (RSS, /usr/bin/time -v) of each run against the files' size; for the PDF also
# what is left of it over the PDF helper's own peak on an empty module (Qt's baseline).
#
#   bench/listing_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail

build=${1:-build}
runs=${2:-11}
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
require_built "$bench" "$lister"
module="$dir/bench.bas"
"$bench" --generate "$module" >/dev/null
iconv -f CP932 -t UTF-8 "$module" >"$dir/bench.utf8"

# Median wall time in milliseconds of running "$@" $runs times, its output to a file.
median_ms() {
    local times=()
    for ((i = 0; i < runs; i++)); do
        local start end
        start=$(date +%s%N)
        "$@" >"$dir/stdout" 2>/dev/null
        end=$(date +%s%N)
        times+=($(((end - start) / 1000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)]/1000}'
}

# Peak resident memory in KB.
peak_kb() {
    /usr/bin/time -v -o "$dir/time" "$@" >"$dir/stdout" 2>/dev/null
    awk -F': *' '/Maximum resident set size/ {print $2}' "$dir/time"
}

# What every listing below asks for, whatever the settings file says.
style=(--header --number file --colour always)

size_kb=$(($(stat -c %s "$module") / 1024))
echo "module: $(wc -l <"$module") lines, ${size_kb} KB; median of $runs runs"

# name, peer name, then our command and the peer's, split by "--".
row() {
    local name=$1 peer=$2
    shift 2
    local ours=() theirs=()
    while [[ $1 != -- ]]; do ours+=("$1"); shift; done
    shift
    theirs=("$@")
    local a b ma mb
    a=$(median_ms "${ours[@]}")
    b=$(median_ms "${theirs[@]}")
    ma=$(peak_kb "${ours[@]}")
    mb=$(peak_kb "${theirs[@]}")
    awk -v n="$name" -v a="$a" -v b="$b" -v p="$peer" -v ma="$ma" -v mb="$mb" -v s="$size_kb" \
        'BEGIN {printf "%-5s tovrik-list %8.1f ms  %-4s %8.1f ms  ratio %.2fx   peak %6d KB (%.1fx the file), %s %6d KB\n",
                n, a, p, b, a / b, ma, ma / s, p, mb}'
}

row text pr "$lister" listing "$module" --all "${style[@]}" -o "$dir/out.txt" -- \
    pr -n "$module"
if command -v paps >/dev/null && [[ -x "$build/tovrik-list-pdf" ]]; then
    row pdf paps "$lister" listing "$module" --all "${style[@]}" --pdf "$dir/out.pdf" -- \
        paps --header --font="IPAGothic 9" "$dir/bench.utf8"
    printf 'Attribute VB_Name = "Empty"\r\n' >"$dir/empty.bas"
    base=$(peak_kb "$lister" listing "$dir/empty.bas" --all "${style[@]}" --pdf "$dir/empty.pdf")
    peak=$(peak_kb "$lister" listing "$module" --all "${style[@]}" --pdf "$dir/out.pdf")
    awk -v b="$base" -v p="$peak" -v s="$size_kb" \
        'BEGIN {printf "pdf   peak beyond an empty module (%d KB): %d KB (%.1fx the file)\n",
                b, p - b, (p - b) / s}'
else
    echo "pdf: paps or tovrik-list-pdf missing, skipped" >&2
fi

# The project: 300 modules of about the same number of lines, each cut after a procedure's
# end, each named by its own Attribute line, in a .vbp that names them in file order.
modules=300
prj="$dir/prj"
mkdir "$prj"
LC_ALL=C awk -v dir="$prj" -v n="$modules" -v total="$(wc -l <"$module")" '
    function open_next() {
        if (file) close(file)
        file = sprintf("%s/mod%03d.bas", dir, ++count)
        printf "Attribute VB_Name = \"Mod%03d\"\r\n", count > file
        lines = 0
        target = (total - NR) / (n - count + 1) # what is left, shared by the files to come
    }
    BEGIN { open_next() }
    {
        print > file
        if (++lines >= target && count < n && $0 ~ /^End (Sub|Function|Property)/) open_next()
    }' "$module"
{
    printf 'Type=Exe\r\n'
    for f in "$prj"/mod*.bas; do
        b=$(basename "$f" .bas)
        printf 'Module=%s; %s.bas\r\n' "$b" "$b"
    done
    printf 'Name="Bench"\r\n'
} >"$prj/bench.vbp"
count=$(ls "$prj"/mod*.bas | wc -l)
size_kb=$(($(cat "$prj"/mod*.bas | wc -c) / 1024))
echo "project: $count modules, $(cat "$prj"/mod*.bas | wc -l) lines, ${size_kb} KB"
row prj pr "$lister" listing "$prj/bench.vbp" --all "${style[@]}" -o "$dir/out.txt" -- \
    pr -n "$prj"/mod*.bas
