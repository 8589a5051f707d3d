#!/usr/bin/env bash
# spectral_search cospectral --explain over all graphs on 7 to 10 vertices
# (default): how many graphs have a cospectral mate, how many a mate by one
# Godsil-McKay switching (by the size of the smallest set), how many none,
# with wall and CPU time and peak memory.  Every graph that has a mate by
# an adjacency switching has a generalized-spectrum mate (A and the
# complement's A), so for A, AC and S the switched graphs are checked
# against the published counts of those: 40, 1,166, 43,811, 2,418,152 on 7
# to 10 vertices.  Targets on 2 cores:
# 9 vertices in under a minute, 10 in under 30.
#
#   bash bench/search/switching_totals.sh [BUILD_DIR] [--orders "7 8 9 10"] [--matrix A] [--threads T]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
orders="7 8 9 10"
matrix=A
threads=2
while [[ $# -gt 0 ]]; do
  case "$1" in
    --orders) orders="$2"; shift 2 ;;
    --matrix) matrix="$2"; shift 2 ;;
    --threads) threads="$2"; shift 2 ;;
    *) unknown_argument "$1" ;;
  esac
done
build_search
need_tool nauty-geng nauty
make_scratch
echo "machine: $(uname -n), $(nproc) cores, $(free -g | awk '/Mem:/ {print $2}') GB; $threads thread(s); --matrix $matrix"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"

declare -A generalized=([7]=40 [8]=1166 [9]=43811 [10]=2418152)
field() { sed -n "s/^$1: //p" "$work/out"; }
for n in $orders; do
  start=$(date +%s.%N)
  nauty-geng -q "$n" | /usr/bin/time -f "%M %U %S" -o "$work/time" \
    "$search" cospectral --matrix "$matrix" --explain --threads "$threads" > "$work/out" 2> "$work/err" || {
    echo "switching_totals: the run on $n vertices failed:" >&2
    tail -5 "$work/err" >&2
    exit 2
  }
  end=$(date +%s.%N)
  read -r kb user sys < "$work/time"
  switched=$(field "graphs with a mate by one switching")
  check=""
  # Only the adjacency rule keeps the complement's spectrum.
  if [[ -n "${generalized[$n]:-}" && "$matrix" =~ ^(A|AC|S)$ ]]; then
    check="(generalized-spectrum mates: ${generalized[$n]})"
    [[ "$switched" -le "${generalized[$n]}" ]] || check="WRONG: more than the ${generalized[$n]} generalized-spectrum mates"
  fi
  printf 'n = %-3s graphs %-10s with a mate %-9s by a switching %-9s none %-9s  wall %7.1f s  cpu %7.1f s  peak %5d MB %s\n' \
    "$n" "$(field graphs)" "$(field "graphs with a cospectral mate")" "$switched" \
    "$(field "cospectral graphs no switching explains")" "$(echo "$end - $start" | bc)" "$(echo "$user + $sys" | bc)" \
    $((kb / 1024)) "$check"
  sed -n '/^classes explained/,$p' "$work/out" | sed 's/^/    /'
done
