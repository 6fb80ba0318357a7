#!/usr/bin/env bash
# Makes the README's listing pictures from a project of our own (bench/gen_listing_project.py):
# PDF pages through tovrik-list and pdftoppm, the outline through pdftohtml, and the print
# preview of the running program under Xvfb (1600x1000, no window manager), driven by xdotool.
#   scripts/listing-shots.sh [build dir]
# Writes docs/screenshots/listing-*.png and prints the first lines of the outline.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-${TOVRIK_BUILD_DIR:-$root/build}}"
shots="$root/docs/screenshots"
lister="$build/tovrik-list"

scratch="$(mktemp -d)"
xvfb=
program=
cleanup() {
    [[ -n $program ]] && kill "$program" 2>/dev/null || true
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
# The user's own options stay out of the pictures.
export XDG_CONFIG_HOME="$scratch/config"
mkdir -p "$XDG_CONFIG_HOME"
python3 "$root/bench/gen_listing_project.py" "$scratch/Seikyu"
cd "$scratch" # relative paths, so page headers name Seikyu/..., not the scratch folder

# Page N of a PDF at 80 dpi, cut to its text with a margin kept, then what else is asked
# (a crop, the sheet's edge).
page() {
    local pdf=$1 out=$2 n=$3
    shift 3
    pdftoppm -png -r 80 -f "$n" -l "$n" -singlefile "$pdf" "$scratch/page"
    convert "$scratch/page.png" "$@" "$out"
}
text=(-trim +repage -bordercolor white -border 24)

style=(--header --number file --no-sort)
"$lister" listing Seikyu/modPrint.bas --all "${style[@]}" --continue-short --colour always \
    --pdf colour.pdf
page colour.pdf "$shots/listing-page.png" 1 "${text[@]}"
"$lister" listing Seikyu/modPrint.bas --all "${style[@]}" --continue-short --colour mono \
    --pdf mono.pdf
# The last procedure and what stands before it, for its bold and italic.
page mono.pdf "$shots/listing-mono.png" 1 -trim +repage -gravity south -crop 100%x36%+0+0 \
    +repage -bordercolor white -border 24
"$lister" listing Seikyu/Seikyu.vbp --all "${style[@]}" --continue-short --colour always \
    --pdf project.pdf
page project.pdf "$shots/listing-member.png" 4 "${text[@]}" # clsCustomer, an event and a Sub named alike
"$lister" listing Seikyu/Seikyu.vbp --all "${style[@]}" --continue-short --colour always \
    --landscape --two-up --pdf twoup.pdf
page twoup.pdf "$shots/listing-two-up.png" 1 -bordercolor gray60 -border 1 # the whole sheet
echo "outline of project.pdf (pdftohtml -xml -i -stdout):"
pdftohtml -xml -i -stdout project.pdf | sed -n '/^<outline>/,$p' | head -20

# The print preview: the list window of modPrint.bas, three entries selected, File menu.
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp &
xvfb=$!
sleep 1
export DISPLAY="$display" QT_QPA_PLATFORM=xcb
"$build/tovrik" Seikyu/modPrint.bas 2>/dev/null &
program=$!
sleep 3
# Offsets from the main window's corner: the list's rows and the File menu's caption.
read -r x y < <(xdotool search --name "とぶりく" getwindowgeometry |
    awk '/Position/ {split($2, p, ","); print p[1], p[2]}')
row() { echo $((x + 165)) $((y + 50 + 13 * $1)); }
xdotool mousemove $(row 1) click 1
xdotool keydown ctrl mousemove $(row 2) click 1 mousemove $(row 5) click 1 keyup ctrl
xdotool mousemove $((x + 40)) $((y + 8)) click 1
sleep 0.5
xdotool key v
sleep 2
preview=$(xdotool search --name "印刷プレビュー" | head -1)
xdotool windowmove "$preview" 440 140 windowsize "$preview" 900 760
sleep 0.5
# The preview's tool bar: one page, fit to the width, the last page (PrintInvoice).
for bx in 533 29 492; do
    xdotool mousemove $((440 + bx)) 158 click 1
    sleep 0.3
done
xdotool mousemove 1590 990
sleep 0.5
import -window root "$scratch/screen.png"
convert "$scratch/screen.png" -crop "$((440 + 900 - x))x$((140 + 760 - y))+$x+$y" +repage \
    "$shots/listing-preview.png"
