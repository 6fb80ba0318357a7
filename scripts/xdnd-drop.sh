#!/usr/bin/env bash
# A real drag and drop under X: a second client drags FILE... onto the main window, by the
# XDND protocol, with xdotool moving the pointer. Run by hand:
#   scripts/xdnd-drop.sh :15 shot.png examples/frmMain.frm
# Needs Xvfb (started here when the display is not running) and xdotool. The screenshot
# shows the main window after the drop.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TOVRIK_BUILD_DIR:-$root/build}"
display="$1"; shot="$2"; shift 2
files=()
for f in "$@"; do files+=("$(realpath "$f")"); done

export DISPLAY="$display"
started=()
cleanup() { for p in "${started[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
if ! xdpyinfo >/dev/null 2>&1 && ! xdotool getdisplaygeometry >/dev/null 2>&1; then
    Xvfb "$display" -screen 0 1280x900x24 >/dev/null 2>&1 &
    started+=($!)
    sleep 1
fi

config="$(mktemp -d)"
XDG_CONFIG_HOME="$config" "$build/tovrik" &
started+=($!)
"$build/tests/tovrik_dragsource" "${files[@]}" > "$config/drag.log" &
started+=($!)
sleep 2.5 # the main window takes drops once its trigger has fired

main=$(xdotool search --sync --name 'RA Vuvu' | head -1)
source=$(xdotool search --sync --name '^dragsource$' | head -1)
# The source sits at the top-left; the drop lands in the middle of the main window.
eval "$(xdotool getwindowgeometry --shell "$main")"
targetX=$((X + WIDTH / 2)); targetY=$((Y + HEIGHT / 2))
xdotool windowraise "$source"
xdotool mousemove 80 50 mousedown 1
sleep 0.3
for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((80 + (targetX - 80) * step / 8)) $((50 + (targetY - 50) * step / 8))
    sleep 0.15
done
xdotool mouseup 1
sleep 1.5
cat "$config/drag.log"
import -window root "$shot"
rm -rf "$config"
