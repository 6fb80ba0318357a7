#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   ./test.sh --sanitize [CTEST ARGS]   the same under AddressSanitizer and
#                                       UndefinedBehaviorSanitizer, in build-sanitize/
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/install-deps.sh"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
if [[ "${1:-}" == --sanitize ]]; then
    shift
    "$root/scripts/build.sh" --sanitize
    # Any report fails its test; leaks included.
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
    cd "${TOVRIK_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
else
    "$root/scripts/build.sh"
    cd "${TOVRIK_BUILD_DIR:-$root/build}"
fi
ctest --output-on-failure -j "${TOVRIK_JOBS:-$(nproc)}" "$@"
