#!/usr/bin/env bash
# spectral_search's figures, side by side with the numpy/scipy peer, in one
# run (2 cores), and the checks that go with them: `below 1e-9` finds exactly
# the graphs `cospectral` puts in classes of two or more, and the peer's pair
# count.  Needs nauty-geng, python3-numpy and python3-scipy.
#
#   bash bench/search/run_search.sh [BUILD_DIR] [--with-10] [--no-histograms]
#
# 9 vertices always (about 20 minutes, most of it the histograms and the
# peer); --with-10 adds the 10-vertex runs (about 15 minutes more);
# --no-histograms leaves out the three histograms.  The graphs are
# generated once into a scratch directory and read from there.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
with10=false
histograms=true
for flag in "$@"; do
  case "$flag" in
    --with-10) with10=true ;;
    --no-histograms) histograms=false ;;
    *) unknown_argument "$flag" ;;
  esac
done
build_search
# Debian's interpreter, where python3-numpy and python3-scipy live (a python3
# earlier on PATH may lack them).
python=/usr/bin/python3
make_scratch

measure() {  # label, output name, command...
  local label="$1" name="$2"
  shift
  time_run "$@"
  printf '%-46s %7.1f s %9.1f s %6d MB   %s\n' "$label" "$wall" "$cpu" "$peak_mb" \
    "$(grep -Ev '^[0-9.e+-]+ [0-9.e+-]+ [0-9]+$' "$work/$name" | head -c 400 | tr '\n' ' ' | cut -c1-80)"
}

# The graphs in classes of two or more (cospectral --list) against the
# graphs in pairs below 1e-9.
same_graphs() {  # cospectral --list output, below 1e-9 output
  local classes pairs
  classes=$(grep -v ':' "$work/$1" | tr ' ' '\n' | sort -u | md5sum)
  pairs=$(sed 's/ : .*//; s/, /\n/' "$work/$2" | sort -u | md5sum)
  if [[ "$classes" == "$pairs" ]]; then echo "    check: the same graphs"; else echo "    check: DIFFERENT graphs"; fi
}

run_order() {  # order
  local n="$1" file="$work/g$1.g6"
  local start end
  start=$(date +%s.%N)
  nauty-geng -q "$n" > "$file"
  end=$(date +%s.%N)
  printf '== %s vertices (%s graphs; nauty-geng %.1f s) ==\n' "$n" "$(wc -l < "$file")" "$(echo "$end - $start" | bc)"
  printf '%-46s %9s %13s %9s\n' command wall "cpu" "peak"
  for m in A L Q; do
    measure "cospectral --matrix $m --list" "cos$m" "$search" cospectral --matrix $m --list "$file"
    measure "below 1e-9 --matrix $m" "b$m" "$search" --matrix $m below 1e-9 "$file"
    same_graphs "cos$m" "b$m"
  done
}

run_order 9
g9="$work/g9.g6"
measure "below 0.5 --count --matrix Q" below05 "$search" --matrix Q below 0.5 --count "$g9"
measure "peer: eigvalsh + cKDTree.query_pairs(0.5,p=1)" peer "$python" "$here/peer.py" 0.5 < "$g9"
measure "neighbours --matrix Q" neighbours "$search" --matrix Q neighbours "$g9"
if $histograms; then
  measure "histogram 0.25 --matrix Q" histQ "$search" --matrix Q histogram 0.25 "$g9"
  measure "histogram 0.25 --matrix L" histL "$search" --matrix L histogram 0.25 "$g9"
  measure "histogram 0.25 --matrix A" histA "$search" --matrix A histogram 0.25 "$g9"
fi

if $with10; then
  run_order 10
  g10="$work/g10.g6"
  measure "below 0.01 --count --matrix Q" below001 "$search" --matrix Q below 0.01 --count "$g10"
  measure "nearest 1000 --matrix Q" nearest1000 "$search" --matrix Q nearest 1000 "$g10"
fi
