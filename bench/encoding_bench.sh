#!/usr/bin/env bash
# Detection's cost as the user sees it: whole runs of "scan --encoding auto" against
# "scan --encoding cp932" (the scan as it was before detection) on the generated 65,534-line
# module, taken in turns so both see the same machine. Prints the ratio; it should stay
# under 1.1.
#
#   bench/encoding_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail

build=${1:-build}
runs=${2:-30}
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
require_built "$bench" "$lister"

module="$dir/bench.bas"
"$bench" --generate "$module"

total_auto=0
total_cp932=0
elapsed() {
    local start end
    start=$(date +%s%N)
    "$lister" scan --no-sort --encoding "$1" "$module" >/dev/null
    end=$(date +%s%N)
    echo $((end - start))
}
elapsed auto >/dev/null # warm the cache
for ((i = 0; i < runs; i++)); do
    total_auto=$((total_auto + $(elapsed auto)))
    total_cp932=$((total_cp932 + $(elapsed cp932)))
done
awk -v a="$total_auto" -v c="$total_cp932" -v n="$runs" 'BEGIN {
    printf "scan --encoding cp932  %8.2f ms\n", c / n / 1e6
    printf "scan --encoding auto   %8.2f ms\n", a / n / 1e6
    printf "ratio auto/cp932       %8.3f (within 1.1 wanted)\n", a / c
}'
