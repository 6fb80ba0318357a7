#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program: with the files given, or
# with the sample sources in examples/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
if (($# == 0)); then
    set -- "$root/examples/frmMain.frm" "$root/examples/modUtil.bas" "$root/examples/clsCounter.cls"
fi
exec "${TOVRIK_BUILD_DIR:-$root/build}/tovrik" "$@"
