#!/usr/bin/env bash
# Builds the .deb (cpack in the build folder) and holds it to Debian's rules: lintian must
# report no error and no warning.
#   scripts/check-package.sh   the package is left in build/ (or $TOVRIK_BUILD_DIR)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TOVRIK_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "$build"
rm -f tovrik_*.deb
if ! cpack -G DEB >cpack.log 2>&1; then
    cat cpack.log >&2
    exit 1
fi
packages=(tovrik_*.deb)
echo "lintian ${packages[*]}"
# lintian warns about root, which CI is; the package is read only.
lintian --fail-on error,warning "${packages[@]}" 2> >(grep -v '^running with root privileges' >&2)
