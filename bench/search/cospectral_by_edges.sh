#!/usr/bin/env bash
# The counts of graphs on N vertices (default 11) with a cospectral mate for
# A, L, Q and AC, and with a mate for all four, split by edge classes: mates
# for these four matrices always have the same number of edges (A: the
# coefficient of x^(N-2) is -m; L, Q: the trace is 2m; AC holds A's
# polynomial), so each class `nauty-geng -q N m:m` is decided alone and the
# counts add up.  For each class and matrix, one run of
#   nauty-geng -q N m:m | spectral_search cospectral --matrix X --list --names graph6
# keeps the graphs with a mate, sorted, on disk; the graphs in all four
# lists are those with a mate for every matrix.  Not part of CI: at 11
# vertices some 3 hours on 2 cores (see docs/scaling.md).  The same counts
# from one command are bench/search/cospectral_table_geng.sh's; this script
# is the independent route (nauty-geng's text, each matrix alone) to check
# them against.
#
#   bash bench/search/cospectral_by_edges.sh [BUILD_DIR] [--order N] [--dir DIR] [--threads T]
#
# DIR (default $TMPDIR/cospectral-by-edges-N) holds each finished class's
# counts: a run started again skips them, so the run can be stopped and
# resumed.  Peak memory is that of the largest class under one matrix
# (at 11 vertices 106,321,628 graphs of 27 and of 28 edges, about 50 bytes
# a graph); the lists of one class take a few GB of DIR at once.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
order=11
dir=""
threads=2
while [[ $# -gt 0 ]]; do
  case "$1" in
    --order) order="$2"; shift 2 ;;
    --dir) dir="$2"; shift 2 ;;
    --threads) threads="$2"; shift 2 ;;
    *) unknown_argument "$1" ;;
  esac
done
dir="${dir:-${TMPDIR:-/tmp}/cospectral-by-edges-$order}"
build_search
need_tool nauty-geng nauty
mkdir -p "$dir"
matrices=(A L Q AC)
export LC_ALL=C

# Published counts (Haemers and Spence; Brouwer and Spence for 11 vertices).
declare -A published=([10A]=2560606 [10L]=1412438 [10Q]=636607 [11A]=215331676)

one_class() {  # edges: DIR/m.counts, "X graphs with_mate" per matrix and "all COUNT"
  local m="$1"
  [[ -f "$dir/$m.counts" ]] && return
  local lists=()
  for x in "${matrices[@]}"; do
    nauty-geng -q "$order" "$m:$m" |
      "$search" cospectral --matrix "$x" --list --names graph6 --threads "$threads" > "$dir/$m.$x.out"
    { grep -v ':' "$dir/$m.$x.out" || true; } | tr ' ' '\n' | sort > "$dir/$m.$x.mates"
    lists+=("$dir/$m.$x.mates")
  done
  {
    for x in "${matrices[@]}"; do
      printf '%s %s %s\n' "$x" "$(sed -n 's/^graphs: //p' "$dir/$m.$x.out")" \
        "$(sed -n 's/^graphs with a cospectral mate: //p' "$dir/$m.$x.out")"
    done
    printf 'all %s\n' "$(sort -m "${lists[@]}" | uniq -c | awk -v k=${#matrices[@]} '$1 == k && $2 != ""' | wc -l)"
  } > "$dir/$m.counts.part"
  mv "$dir/$m.counts.part" "$dir/$m.counts"
  rm -f "$dir/$m".*.out "$dir/$m".*.mates
}

start=$(date +%s)
most=$((order * (order - 1) / 2))
for ((m = 0; m <= most; ++m)); do
  one_class "$m"
  printf 'edges %3d done, %6d s\n' "$m" $(($(date +%s) - start)) >&2
done
printf '%-6s %14s %14s   %s\n' matrix graphs "with a mate" published
for x in "${matrices[@]}"; do
  read -r graphs mates < <(cat "$dir"/*.counts | awk -v x="$x" '$1 == x {g += $2; c += $3} END {print g, c}')
  printf '%-6s %14s %14s   %s\n' "$x" "$graphs" "$mates" "${published[$order$x]:-}"
done
printf 'with a mate for every matrix (A,L,Q,AC): %s\n' "$(cat "$dir"/*.counts | awk '$1 == "all" {c += $2} END {print c}')"
