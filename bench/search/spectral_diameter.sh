#!/usr/bin/env bash
# The spectral diameter of every order: the largest spectral distance
# between two graphs on n vertices and the pairs reaching it, for A, L and
# Q, from spectral_search farthest 1 over all graphs of nauty-geng n (the
# pairs tied at the largest distance all listed), as a Markdown table for
# the README; then the time and peak memory of each run.
#
#   bash bench/search/spectral_diameter.sh [BUILD_DIR] [--orders "4 5 ... 10"] [--threads T] [--k K]
#
# --k K times farthest K in place of farthest 1 (the target: farthest 1000
# on 10 vertices, 12,005,168 graphs, under 5 minutes on 2 cores); the
# table then shows the K-th largest distance.  Run it niced beside other
# work: nice -n 10 bash bench/search/spectral_diameter.sh.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
orders="4 5 6 7 8 9 10"
threads=2
k=1
while [[ $# -gt 0 ]]; do
  case "$1" in
    --orders) orders="$2"; shift 2 ;;
    --threads) threads="$2"; shift 2 ;;
    --k) k="$2"; shift 2 ;;
    *) unknown_argument "$1" ;;
  esac
done
[[ -x "$search" ]] || build_search
need_tool nauty-geng nauty
make_scratch
echo "machine: $(uname -n), $(nproc) cores ($threads threads used), $(free -g | awk '/Mem:/ {print $2}') GB"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo

# One cell: the distance, and the pairs at it by graph6 (their number
# when more than three).
cell() {
  awk -F' : ' '{ d = $2; pairs[++n] = $1 } END {
    if (n == 0) { printf "-"; exit }
    printf "%s", d
    if (n > 3) { printf " (%d pairs)", n; exit }
    printf " ("; for (i = 1; i <= n; ++i) { gsub(", ", "-", pairs[i]); printf "%s%s", (i > 1 ? ", " : ""), pairs[i] } printf ")"
  }' "$1"
}

timings=()
echo "| n | graphs | A | L | Q |"
echo "|---|---|---|---|---|"
for n in $orders; do
  graphs=$(nauty-geng -u "$n" 2>&1 | awk '/graphs generated/ {print $2}')
  row="| $n | $graphs |"
  for m in A L Q; do
    start=$(date +%s.%N)
    nauty-geng -q "$n" | /usr/bin/time -f "%M %U %S" -o "$work/peak" \
      "$search" farthest "$k" --matrix "$m" --names graph6 --threads "$threads" > "$work/pairs"
    end=$(date +%s.%N)
    # The largest distances come last; the table shows the K-th.
    kth=$(head -n 1 "$work/pairs" | awk -F' : ' '{print $2}')
    awk -F' : ' -v d="$kth" '$2 == d' "$work/pairs" > "$work/at"
    if [[ "$k" == 1 ]]; then row="$row $(cell "$work/at") |"; else row="$row $kth |"; fi
    timings+=("n = $n, $m, farthest $k: $(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", e - s }') s wall, $(awk '{ printf "%.1f s CPU, peak %d MB", $2 + $3, $1 / 1024 }' "$work/peak"), $(wc -l < "$work/pairs") lines")
  done
  echo "$row"
done
echo
printf '%s\n' "${timings[@]}"
