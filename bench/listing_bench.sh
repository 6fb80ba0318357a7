#!/usr/bin/env bash
# The listing of every procedure of the generated 65,534-line module against its peers,
# measured in one run, with page headers, the file's line numbers, colour and (in the PDF)
# bookmarks on: tovrik-list listing --all -o against pr -n (text), and --pdf against paps
# (PostScript of the same text in UTF-8, 9-point IPAGothic, with its page header). Then the
# same module cut at procedure ends into a project of 300 modules: listing PROJECT --all -o
# against pr -n over the 300 files. Prints the median time of each, the ratios, and the
# peak memory (RSS, /usr/bin/time -v) of each run against the files' size, and what is left
# of it over the same command's peak on an empty module (the program's own baseline); for
# the PDF also over its peak on the module's first 100 lines, which draw the same
# characters, so that the font pages Qt maps for them count as the PDF library's.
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

# Wall time in microseconds of running "$@" once, its output to the file named first. Each
# command has its own, so that each pays for replacing its own last output. The clock is
# bash's own: running date for it would add two processes' start and end to every time.
time_us() {
    local out=$1 start end
    shift
    start=${EPOCHREALTIME/[.,]/}
    "$@" >"$out" 2>/dev/null
    end=${EPOCHREALTIME/[.,]/}
    echo $((end - start))
}

# The median of the microsecond times given, in milliseconds.
median_ms() {
    printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)]/1000}'
}

# Peak resident memory in KB.
peak_kb() {
    /usr/bin/time -v -o "$dir/time" "$@" >"$dir/stdout" 2>/dev/null
    awk -F': *' '/Maximum resident set size/ {print $2}' "$dir/time"
}

# What every listing below asks for, whatever the settings file says.
style=(--header --number file --colour always)

size_kb=$(($(stat -c %s "$module") / 1024))
echo "module: $(wc -l <"$module") lines, ${size_kb} KB; median of $runs runs, ours and the peer's in turns"

# name, peer name, then our command and the peer's, split by "--".
row() {
    local name=$1 peer=$2
    shift 2
    local ours=() theirs=()
    while [[ $1 != -- ]]; do ours+=("$1"); shift; done
    shift
    theirs=("$@")
    # What the rows before wrote is on the disk first, so that neither command waits for it.
    # Taken in turns, so that both see the same moments of a busy machine.
    sync
    local a b ma mb ta=() tb=()
    for ((i = 0; i < runs; i++)); do
        ta+=($(time_us "$dir/stdout.ours" "${ours[@]}"))
        tb+=($(time_us "$dir/stdout.peer" "${theirs[@]}"))
    done
    a=$(median_ms "${ta[@]}")
    b=$(median_ms "${tb[@]}")
    ma=$(peak_kb "${ours[@]}")
    mb=$(peak_kb "${theirs[@]}")
    awk -v n="$name" -v a="$a" -v b="$b" -v p="$peer" -v ma="$ma" -v mb="$mb" -v s="$size_kb" \
        'BEGIN {printf "%-5s tovrik-list %8.1f ms  %-4s %8.1f ms  ratio %.2fx   peak %6d KB (%.1fx the file), %s %6d KB\n",
                n, a, p, b, a / b, ma, ma / s, p, mb}'
}

printf 'Attribute VB_Name = "Empty"\r\n' >"$dir/empty.bas"
printf 'Type=Exe\r\nModule=Empty; empty.bas\r\n' >"$dir/empty.vbp"
head -n 100 "$module" >"$dir/first100.bas"

# What is left of the peak of our command over the peak of the baseline one: the label,
# then the baseline command and ours, split by "--".
beyond() {
    local label=$1
    shift
    local base=()
    while [[ $1 != -- ]]; do base+=("$1"); shift; done
    shift
    local b p
    b=$(peak_kb "${base[@]}")
    p=$(peak_kb "$@")
    awk -v b="$b" -v p="$p" -v s="$size_kb" -v l="$label" \
        'BEGIN {printf "      peak beyond %s (%d KB): %d KB (%.1fx the file)\n", l, b, p - b, (p - b) / s}'
}

row text pr "$lister" listing "$module" --all "${style[@]}" -o "$dir/out.txt" -- \
    pr -n "$module"
beyond "an empty module" "$lister" listing "$dir/empty.bas" --all "${style[@]}" -o "$dir/out.txt" -- \
    "$lister" listing "$module" --all "${style[@]}" -o "$dir/out.txt"
if command -v paps >/dev/null && [[ -x "$build/tovrik-list-pdf" ]]; then
    row pdf paps "$lister" listing "$module" --all "${style[@]}" --pdf "$dir/out.pdf" -- \
        paps --header --font="IPAGothic 9" "$dir/bench.utf8"
    beyond "an empty module" "$lister" listing "$dir/empty.bas" --all "${style[@]}" --pdf "$dir/empty.pdf" -- \
        "$lister" listing "$module" --all "${style[@]}" --pdf "$dir/out.pdf"
    beyond "its first 100 lines" "$lister" listing "$dir/first100.bas" --all "${style[@]}" --pdf "$dir/empty.pdf" -- \
        "$lister" listing "$module" --all "${style[@]}" --pdf "$dir/out.pdf"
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
beyond "an empty project" "$lister" listing "$dir/empty.vbp" --all "${style[@]}" -o "$dir/out.txt" -- \
    "$lister" listing "$prj/bench.vbp" --all "${style[@]}" -o "$dir/out.txt"
