#!/usr/bin/env bash
# The pair commands' speed at 9 vertices (274,668 graphs), side by side in
# one run on 2 cores: neighbours, below 0.5 in one process with 2 threads
# and under mpirun -np 2 (one thread a rank), and the histogram over the
# first N graphs (default 60,000: 1.8e9 pairs; the whole count is about 21
# times as many pairs).  Each row gives wall time, CPU (user + sys, every
# rank summed) and peak memory (the largest process); the outputs of the
# one-process and the mpirun below must agree (checked).
#
#   bash bench/search/pair_speed.sh [BUILD_DIR] [--slice N] [--whole-histograms]
#
# Wall time is only worth quoting on an otherwise idle machine; CPU time
# bounds the work under load.  Under mpirun a rank that waits for the other
# polls, so its CPU counts the wait too.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
slice=60000
while [[ $# -gt 0 ]]; do
  case "$1" in
    --slice) slice="$2"; shift 2 ;;
    --whole-histograms) slice=0; shift ;;
    *) unknown_argument "$1" ;;
  esac
done
build_search
make_scratch

measure() {  # label, output name, command...
  local label="$1" name="$2"
  shift
  time_run "$@"
  printf '%-44s %7.1f s %8.1f s %6d MB   %s\n' "$label" "$wall" "$cpu" "$peak_mb" \
    "$(head -c 300 "$work/$name" | tr '\n' ' ' | cut -c1-60)"
}

need_tool nauty-geng nauty
nauty-geng -q 9 > "$work/g9.g6"
g9="$work/g9.g6"
if [[ "$slice" -gt 0 ]]; then head -n "$slice" "$g9" > "$work/slice.g6"; else cp "$g9" "$work/slice.g6"; fi
printf '%-44s %9s %10s %9s\n' "command (9 vertices)" wall "cpu" "peak"
measure "neighbours --matrix Q" neighbours "$search" --threads 2 --matrix Q neighbours "$g9"
measure "below 0.5 --count --matrix Q (2 threads)" below1 "$search" --threads 2 --matrix Q below 0.5 --count "$g9"
if command -v mpirun > /dev/null; then
  mkdir -p "$work/ompi"
  measure "mpirun -np 2 below 0.5 --count --matrix Q" below2 \
    mpirun --allow-run-as-root --mca orte_tmpdir_base "$work/ompi" -np 2 "$search" --matrix Q below 0.5 --count "$g9"
  if cmp -s "$work/below1" "$work/below2"; then echo "    check: the same count"; else echo "    check: DIFFERENT counts"; fi
fi
for m in Q A; do
  measure "histogram 0.25 --matrix $m ($(wc -l < "$work/slice.g6") graphs)" "hist$m" \
    "$search" --threads 2 --matrix $m histogram 0.25 "$work/slice.g6"
done
