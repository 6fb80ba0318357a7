#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# apt-get runs only when something is missing.
#   scripts/install-deps.sh --list       prints the packages, one a line, and installs nothing
#   scripts/install-deps.sh --programs   prints the programs the tests run, with their packages
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-translations-l10n qt6-qpa-plugins
    libgl-dev zlib1g-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libsimpleini-dev nlohmann-json3-dev libcli11-dev libuchardet-dev libpcre2-dev
    fonts-ipafont-gothic fonts-ipafont-mincho
    xvfb xauth
    clang-14 libclang-rt-14-dev
    lintian # scripts/check-package.sh
)
# Every program a test runs, and the Debian package it comes from. The test
# test_programs_are_installed fails for a program that a test runs and that is missing here,
# and for a line whose package does not hold the program. Programs the build makes (tovrik,
# tovrik-list, tovrik-list-pdf) are not listed.
test_programs=(
    "bash            bash"
    "sh              dash"
    "env             coreutils"
    "id              coreutils"
    "echo            coreutils"
    "true            coreutils"
    "false           coreutils"
    "mktemp          coreutils"
    "cp              coreutils"
    "chmod           coreutils"
    "chown           coreutils"
    "rm              coreutils"
    "mkdir           coreutils"
    "basename        coreutils"
    "cut             coreutils"
    "cat             coreutils"
    "head            coreutils"
    "printf          coreutils"
    "readlink        coreutils"
    "sort            coreutils"
    "tr              coreutils"
    "find            findutils"
    "cmake           cmake"
    "setpriv         util-linux"
    "strace          strace"
    "pdfinfo         poppler-utils"
    "pdftotext       poppler-utils"
    "pdftohtml       poppler-utils"
    "pdftoppm        poppler-utils"
    "qpdf            qpdf"
    "dpkg-query      dpkg"
    "grep            grep"
    "iconv           libc-bin"
    "sed             sed"
    "diff            diffutils"
    "nvim            neovim"
    "vim             vim"
    "readtags        universal-ctags"
    "tidy            tidy"
    "chromium        chromium"
)
for row in "${test_programs[@]}"; do
    read -r _ package <<<"$row"
    packages+=("$package")
done
# Tools the benchmark compares against; optional for the tests.
if [[ "${TOVRIK_BENCH:-0}" == 1 ]]; then
    packages+=(universal-ctags hyperfine ripgrep paps time)
fi

if [[ "${1:-}" == --programs ]]; then
    printf '%s\n' "${test_programs[@]}"
    exit 0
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
