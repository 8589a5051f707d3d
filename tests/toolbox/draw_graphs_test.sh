#!/usr/bin/env bash
# draw_graphs end to end: a cospectral pair as cospectral --list writes it
# drawn into a PNG (its header read back: a picture wider than high, two
# graphs side by side), the lines of mates and of closest drawn into an SVG
# that parses and holds exactly their graphs and labels (the spectrum in
# the programs' number format), and what it refuses.  Exits 77 (skipped)
# without Graphviz's neato.
#   draw_graphs_test.sh DRAW_GRAPHS
set -uo pipefail
draw="$1"
command -v neato > /dev/null || { echo "neato (Debian: graphviz) is not installed: skipped"; exit 77; }
python=/usr/bin/python3
[[ -x "$python" ]] || python=python3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
passed=0
check() {
  if "$@"; then passed=$((passed + 1)); else echo "FAIL: $*"; failures=$((failures + 1)); fi
}
cd "$work"

# PNG: the signature, then IHDR's width and height (big-endian at 16, 20).
png_size() {
  [[ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" == 89504e470d0a1a0a ]] || return 1
  od -An -tu1 -j16 -N8 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'
}
wide_png() {
  local size
  size="$(png_size "$1")" || return 1
  read -r width height <<< "$size"
  (( width > 100 && height > 50 && width > height ))
}

# K_{1,4} and C_4 + K_1, A-cospectral: a class line of cospectral --list.
printf 'Ds_ Dl?\n' > pair.txt
check "$draw" pair.png pair.txt
check wide_png pair.png
check "$draw" --spectrum A same.png < pair.txt
check wide_png same.png

# SVG: parsed; its nodes are the vertices and one label a graph, its text
# the labels.  mates' line: the number and the letter are not graphs.
svg_holds() {  # svg_holds FILE VERTICES TEXT...
  "$python" - "$@" << 'PYTHON'
import sys
import xml.etree.ElementTree as ET
path, vertices, texts = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
ns = {"svg": "http://www.w3.org/2000/svg"}
root = ET.parse(path).getroot()
nodes = [g for g in root.iter("{http://www.w3.org/2000/svg}g") if g.get("class") == "node"]
labels = [n for n in nodes if n.find("svg:title", ns).text.startswith("label")]
words = [t.text for t in root.iter("{http://www.w3.org/2000/svg}text")]
ok = len(nodes) - len(labels) == vertices and all(t in words for t in texts) and len(words) == len(texts)
print(f"{path}: {len(nodes) - len(labels)} vertices, text {words}") if not ok else None
sys.exit(0 if ok else 1)
PYTHON
}
printf '1 A : mates IAMd^HTUg IpBQY[yMW\n' > mates.txt
check "$draw" mates.svg mates.txt
check svg_holds mates.svg 20 'IAMd^HTUg' 'IpBQY[yMW'
printf 'Ds_, Dl? : 0\n' | "$draw" --spectrum A --columns 1 closest.svg
check svg_holds closest.svg 10 'Ds_' 'A: -2, 0^3, 2' 'Dl?' 'A: -2, 0^3, 2'
# Not connected: no distance spectrum, said in the label.
printf 'Dl?\n' | "$draw" --spectrum D --dot kept.dot alone.svg
check svg_holds alone.svg 5 'Dl?' 'D: none (not connected)'
check grep -q 'pos="' kept.dot

# Refused: the status, nothing drawn, and why.
refused() {  # refused STATUS MESSAGE ARGUMENTS...
  local status="$1" message="$2"
  shift 2
  "$draw" "$@" < pair.txt > out.txt 2> err.txt
  local got=$?
  [[ $got == "$status" ]] && grep -qF -- "$message" err.txt || { echo "status $got: $(cat err.txt)"; return 1; }
}
check refused 1 "ends in .png or .svg" picture.jpg
check refused 1 "--spectrum takes A, L, Q, S, N, D, DL or DQ" --spectrum AC x.png
: > empty.txt
check refused 2 "no graph6 graph in empty.txt" x.png empty.txt
check refused 2 "missing.txt" x.png missing.txt
printf 'not a graph\n' > words.txt
check refused 2 "no graph6 graph in words.txt" x.png words.txt
no_neato() {
  PATH=/nonexistent "$draw" x.png < pair.txt 2> err.txt
  [[ $? == 2 ]] && grep -qF "neato is not installed (Debian: graphviz), or not on PATH" err.txt
}
check no_neato
check test ! -e x.png
check grep -qE '^draw_graphs \(spectral graph toolkit\) [0-9]+\.[0-9]+$' <("$draw" --version)

echo "draw_graphs: $passed passed, $failures failed"
[[ $failures == 0 ]]
