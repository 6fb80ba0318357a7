#!/usr/bin/env bash
# Builds the fuzz targets into build-fuzz/ (clang, libFuzzer, ASan, UBSan) and runs one of
# them, or each in turn, for SECONDS (60 unless given).
#   scripts/fuzz.sh                 every target, 60 s each
#   scripts/fuzz.sh scan 600        the scan for ten minutes
# The corpus grows in build-fuzz/corpus/TARGET/; an input that breaks a promise is saved
# in build-fuzz/findings/TARGET/ (copy it into fuzz/regressions/TARGET/ once it is fixed,
# and every sanitizer build replays it from then on). TOVRIK_FUZZ_KEEP_GOING=1 goes on past
# findings, saving each, for a target whose known fault is not mended yet.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TOVRIK_FUZZ_BUILD_DIR:-$root/build-fuzz}"
targets=()
for f in "$root"/fuzz/fuzz_*.cpp; do
    f="${f##*/fuzz_}"
    targets+=("${f%.cpp}")
done
target="${1:-all}"
seconds="${2:-60}"

if [[ "$target" != all && ! " ${targets[*]} " =~ " $target " ]]; then
    echo "usage: $0 [TARGET|all] [SECONDS]; targets: ${targets[*]}" >&2
    exit 2
fi
[[ "$target" == all ]] && run=("${targets[@]}") || run=("$target")

if [[ ! -f "$build/CMakeCache.txt" ]]; then
    CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
        -DTOVRIK_SANITIZE=ON -DTOVRIK_FUZZ=ON \
        -DTOVRIK_BUILD_GUI=OFF -DTOVRIK_BUILD_TESTS=OFF -DTOVRIK_BUILD_BENCH=OFF
fi
cmake --build "$build" -j "$(nproc)" --target "${run[@]/#/fuzz_}"

# The targets write their input to a file for the core to open: keep that in memory.
scratch="$(mktemp -d "${TOVRIK_FUZZ_TMP:-/dev/shm}/tovrik-fuzz-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

status=0
for t in "${run[@]}"; do
    corpus="$build/corpus/$t"
    findings="$build/findings/$t"
    mkdir -p "$corpus" "$findings"
    seeds=("$root/tests/fixtures")
    for d in "$root/fuzz/seeds/$t" "$root/fuzz/regressions/$t"; do
        [[ -d "$d" ]] && seeds+=("$d")
    done
    extra=()
    [[ "${TOVRIK_FUZZ_KEEP_GOING:-0}" == 1 ]] && extra+=(-fork=1 -ignore_crashes=1)
    echo "== fuzz_$t for ${seconds} s"
    log="$build/fuzz_$t.log"
    if TMPDIR="$scratch" "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$findings/" "${extra[@]}" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
        result=ok
    else
        result="FINDING (see $log and $findings/)"
        status=1
    fi
    execs="$(sed -n 's/^stat::number_of_executed_units: *//p; s/^#\([0-9]*\): .*/\1/p' "$log" |
        tail -1)"
    edges="$(grep -o "cov: [0-9]*" "$log" | tail -1 | cut -d" " -f2 || true)"
    echo "fuzz_$t: $result; ${execs:-?} executions, ${edges:-?} edges"
done
exit "$status"
