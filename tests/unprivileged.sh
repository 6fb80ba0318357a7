#!/usr/bin/env bash
# Runs a test program as nobody. Under root (how CI runs) the tests that need an ordinary
# user (read-only files and folders, unreadable files) skip themselves; this way they run.
# An ordinary user runs them in the normal run already: exit 77, which the test reports as
# skipped.
set -euo pipefail
if [[ "$(id -u)" != 0 ]]; then
    exit 77
fi
as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
if ! "${as_nobody[@]}" test -x "$1"; then
    echo "nobody cannot run $1: the build folder and the folders above it must be readable" >&2
    exit 1
fi
exec "${as_nobody[@]}" "$@"
