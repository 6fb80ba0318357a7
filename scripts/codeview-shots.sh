#!/usr/bin/env bash
# Takes the README's code view screenshots, light and dark, under Xvfb at 1600x1000.
#   scripts/codeview-shots.sh [build dir]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-${TOVRIK_BUILD_DIR:-$root/build}}"
shot="$build/tests/tovrik_codeview_shot"
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
sleep 1
export DISPLAY="$display" QT_QPA_PLATFORM=xcb
# XDG_CONFIG_HOME in a scratch folder: the user's own options stay out of the pictures.
scratch="$(mktemp -d)"
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME="$scratch"
"$shot" "$root/tests/fixtures/form1.frm" 2 "$root/docs/screenshots/code-view.png"
"$shot" "$root/tests/fixtures/form1.frm" 2 "$root/docs/screenshots/code-view-dark.png" --dark
