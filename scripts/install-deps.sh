#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# apt-get runs only when something is missing.
#   scripts/install-deps.sh --list   prints the packages, one a line, and installs nothing
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-translations-l10n qt6-qpa-plugins
    libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libsimpleini-dev nlohmann-json3-dev libcli11-dev libuchardet-dev
    fonts-ipafont-gothic fonts-ipafont-mincho
    xvfb xauth
    clang-14 libclang-rt-14-dev
    lintian # scripts/check-package.sh
)
# The programs the tests run, from the table the test of this list checks.
while read -r program package _; do
    [[ -z "$program" || "$program" == \#* ]] && continue
    packages+=("$package")
done < "$here/test-programs.txt"
# Tools the benchmark compares against; optional for the tests.
if [[ "${TOVRIK_BENCH:-0}" == 1 ]]; then
    packages+=(universal-ctags hyperfine)
fi

if [[ "${1:-}" == --list ]]; then
    printf '%s\n' "${packages[@]}" | sort -u
    exit 0
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
