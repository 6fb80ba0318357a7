#!/usr/bin/env bash
# Configures and builds everything into build/.
#   scripts/build.sh --sanitize   the same with clang, AddressSanitizer and
#                                 UndefinedBehaviorSanitizer, into build-sanitize/; the fuzz
#                                 targets are built too, to replay their seeds as tests
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [[ "${1:-}" == --sanitize ]]; then
    build="${TOVRIK_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
    if [[ ! -f "$build/CMakeCache.txt" ]]; then
        CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja \
            -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVRIK_SANITIZE=ON -DTOVRIK_FUZZ=ON \
            -DTOVRIK_BUILD_BENCH=OFF
    fi
else
    build="${TOVRIK_BUILD_DIR:-$root/build}"
    if [[ ! -f "$build/CMakeCache.txt" ]]; then
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    fi
fi
cmake --build "$build" -j "${TOVRIK_JOBS:-$(nproc)}"
