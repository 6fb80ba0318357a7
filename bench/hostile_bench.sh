#!/usr/bin/env bash
# Hostile and huge input through tovrik-list: for each input, the command's result (exit
# status and first message), its wall time, and its peak memory (RSS) as a multiple of the
# file's size (a small file's multiple is mostly the program's own few megabytes; a
# row's peak MB says so). Sizes that come in two (10 MB and 100 MB) also print the ratio of their times:
# about 10 is linear.
#
#   bench/hostile_bench.sh [BUILD_DIR]
set -euo pipefail

build=${1:-build}
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
require_built "$lister"

# The inputs, made by a short Python program: name, then the parameters of its shape.
make() {
    python3 - "$dir/$1" "$2" "$3" <<'EOF'
import sys
path, shape, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
with open(path, "wb") as f:
    if shape == "module":  # n MB of ordinary procedures, 100 bytes of body each
        chunk = b"".join(b"Public Sub P%07d(ByVal a As Long)\r\n    x = a * 2 ' %s\r\nEnd Sub\r\n\r\n"
                         % (i, b"c" * 40) for i in range(10000))
        for _ in range(n * 1048576 // len(chunk) + 1):
            f.write(chunk)
        f.truncate(n * 1048576)
    elif shape == "line":
        f.write(b"a" * (n * 1048576))
    elif shape == "blank":
        f.write(b"\r\n" * (n * 524288))
    elif shape == "nul":
        f.write(b"A" + b"\0" * (n * 1048576 - 1))
    elif shape == "procs":
        f.write(b"".join(b"Sub P%d()\r\nEnd Sub\r\n" % i for i in range(n)))
    elif shape == "prefix":
        f.write(b"Private " + b"x" * n + b" Sub Long()\r\nEnd Sub\r\n")
    elif shape == "nested":
        f.write(b"VERSION 5.00\r\n" + b"".join(b"Begin VB.Frame F%d\r\n" % i for i in range(n))
                + b"End\r\n" * n + b"Sub Form_Load()\r\nEnd Sub\r\n")
    elif shape == "params":
        f.write(b"Sub Wide(" + b", ".join(b"ByVal a%d As Long" % i for i in range(n))
                + b")\r\nEnd Sub\r\n")
    elif shape == "members":
        f.write(b"".join(b"Module=M%d; m%d.bas\r\n" % (i, i) for i in range(n)))
    elif shape == "exact":  # one procedure of n bytes
        head, tail = b"Sub Big()\r\n", b"End Sub\r\n"
        left = n - len(head) - len(tail)
        body = b""
        while left > 0:
            line = min(left, 100)
            body += b"x" * (line - 2) + b"\r\n"
            left -= line
        f.write(head + body + tail)
EOF
}

# Runs the lister once; sets the globals seconds, peak (KB), status and said.
measure() {
    local start end
    set +e
    start=$(date +%s%N)
    /usr/bin/time -f "%M" -o "$dir/time" "$lister" "$@" >/dev/null 2>"$dir/err"
    status=$?
    end=$(date +%s%N)
    set -e
    seconds=$(awk -v ns=$((end - start)) 'BEGIN { printf "%.3f", ns / 1e9 }')
    peak=$(tail -1 "$dir/time")
    said=$(head -1 "$dir/err" | LC_ALL=C.UTF-8 sed 's/^\(.\{0,30\}\).*/\1/')
    [[ -n $said ]] || said="-"
}

echo "| input | command | result | time s | peak MB | peak / file |"
echo "|---|---|---|---:|---:|---:|"

declare -A times
# label, file, shape, size, then the command's arguments ("@" stands for the file).
row() {
    local label=$1 file=$2 shape=$3 n=$4
    shift 4
    [[ -f $dir/$file ]] || make "$file" "$shape" "$n"
    local args=()
    for a in "$@"; do args+=("${a/#@/$dir/$file}"); done
    measure "${args[@]}"
    local bytes multiple
    bytes=$(stat -c %s "$dir/$file")
    multiple=$(awk -v p="$peak" -v b="$bytes" 'BEGIN { printf "%.2f", p * 1024 / b }')
    local mb
    mb=$(awk -v p="$peak" 'BEGIN { printf "%.1f", p / 1024 }')
    printf '| %s | %s | exit %s: %s | %s | %s | %sx |\n' "$label" "$1${3:+ ${*:3}}" "$status" \
        "$said" "$seconds" "$mb" "$multiple"
    times[$label]=$seconds
}

row "module, 10 MB" m10.bas module 10 scan @
row "module, 100 MB" m100.bas module 100 scan @
row "module, 10 MB, last procedure" m10.bas module 10 show @ P0099999
row "module, 100 MB, last procedure" m100.bas module 100 show @ P0099999
row "module, 10 MB, listing of all" m10.bas module 10 listing @ --all
row "module, 100 MB, listing of all" m100.bas module 100 listing @ --all
row "one line of 10 MB" line10.bas line 10 scan @
row "one line of 10 MB, declarations" line10.bas line 10 show @ "<"
row "blank lines, 10 MB" blank10.bas blank 10 scan @
row "blank lines, 100 MB" blank100.bas blank 100 scan @
row "NUL bytes behind \"A\", 100 MB" nul100.bas nul 100 scan @
row "100,000 procedures" procs.bas procs 100000 scan @
row "100,000 procedures, listing" procs.bas procs 100000 listing @ --all
row "32,000-character prefix" prefix.bas prefix 32000 scan @
row "10,000 nested Begin blocks" nested.frm nested 10000 scan @
row "10,000 nested Begin blocks, summary" nested.frm nested 10000 show @ "["
row "header with 5,000 parameters" params.bas params 5000 scan @
row "project of 100,000 members" members.vbp members 100000 project @
row "procedure of 32,768 bytes" exact.bas exact 32768 show @ Big
row "procedure of 32,769 bytes" over.bas exact 32769 show @ Big

echo
for pair in "module, 10 MB|module, 100 MB" \
    "module, 10 MB, listing of all|module, 100 MB, listing of all" \
    "blank lines, 10 MB|blank lines, 100 MB"; do
    small=${pair%|*} large=${pair#*|}
    awk -v a="${times[$small]}" -v b="${times[$large]}" -v s="$small" -v l="$large" \
        'BEGIN { printf "time(%s) / time(%s) = %.1f (10 is linear)\n", l, s, (a > 0 ? b / a : 0) }'
done
