#!/usr/bin/env bash
# spectral_search under mpirun: the cospectral counts of all graphs on N
# vertices (default 10) for A, L and Q on 1, 2 and 4 ranks side by side,
# with wall time, CPU time and the peak memory of the largest rank; the
# counts must be the same on every number of ranks and equal the published
# ones (they are checked).  Every rank runs nauty-geng for its own parts.
#
#   bash bench/search/mpi_scaling.sh [BUILD_DIR] [--order N] [--ranks "1 2 4"] [--parts M]
#   bash bench/search/mpi_scaling.sh [BUILD_DIR] --long [--ranks P] [--parts M] [--checkpoint DIR]
#
# On 2 cores, 4 ranks oversubscribe the machine: their wall time shows the
# cost of the split, not a speed-up.  Each rank gets 2 / P threads (at
# least 1).  At 10 vertices a run takes some 4 minutes on one rank.
#
# --long: the adjacency count on 11 vertices (published 215,331,676): about
# 10^9 graphs on 2 ranks (default) in 512 parts, nearly 2 hours on 2 cores,
# some 48 GB of keys spilled under TMPDIR (see docs/scaling.md); resumable
# with --checkpoint DIR (another 48 GB of disk).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
order=10
ranks_list=""
parts=""
long=false
checkpoint=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --order) order="$2"; shift 2 ;;
    --ranks) ranks_list="$2"; shift 2 ;;
    --parts) parts="$2"; shift 2 ;;
    --long) long=true; order=11; shift ;;
    --checkpoint) checkpoint="$2"; shift 2 ;;
    *) unknown_argument "$1" ;;
  esac
done
build_search
need_tool mpirun openmpi-bin
need_tool nauty-geng nauty
make_scratch

# Published numbers of graphs with a cospectral mate (Haemers and Spence;
# Brouwer and Spence for 11 vertices).
declare -A published=([8A]=1722 [9A]=51039 [9L]=42595 [9Q]=19001 [10A]=2560606 [10L]=1412438 [10Q]=636607
                      [11A]=215331676)

cores=$(nproc)
echo "machine: $(uname -n), $cores cores, $(free -g | awk '/Mem:/ {print $2}') GB; $(mpirun --version | head -1)"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"

run() {  # ranks, matrix, extra options...
  local p="$1" m="$2"
  shift 2
  local threads=$((cores / p))
  [[ $threads -lt 1 ]] && threads=1
  local start end
  start=$(date +%s.%N)
  /usr/bin/time -f "%M %U %S" -o "$work/time" \
    mpirun --allow-run-as-root --oversubscribe -np "$p" "$search" cospectral --matrix "$m" --geng "$order" \
    --threads "$threads" ${parts:+--parts "$parts"} "$@" > "$work/out" 2> "$work/err" || {
    echo "mpi_scaling: the run on $p ranks failed:" >&2
    tail -5 "$work/err" >&2
    exit 2
  }
  end=$(date +%s.%N)
  read -r kb user sys < "$work/time"
  count=$(sed -n 's/^graphs with a cospectral mate: //p' "$work/out")
  graphs=$(sed -n 's/^graphs: //p' "$work/out")
  local expected="${published[$order$m]:-}"
  local check="(no published count)"
  [[ -n "$expected" ]] && { [[ "$count" == "$expected" ]] && check="= published" || check="PUBLISHED IS $expected"; }
  printf '%-6s %5s %12s %12s %9.1f s %9.1f s %7d MB   %s\n' "$m" "$p" "$graphs" "$count" \
    "$(echo "$end - $start" | bc)" "$(echo "$user + $sys" | bc)" $((kb / 1024)) "$check"
}

printf '%-6s %5s %12s %12s %11s %11s %10s\n' matrix ranks graphs "with a mate" wall "cpu" "peak rank"
if $long; then
  # Parts of about 2 million graphs (110 MB of keys), so that a rank holds
  # one part and --memory of keys; the rest goes to TMPDIR.
  parts="${parts:-512}"
  run "${ranks_list:-2}" A ${checkpoint:+--checkpoint "$checkpoint"}
  exit 0
fi
for m in A L Q; do
  counts=()
  for p in ${ranks_list:-1 2 4}; do
    run "$p" "$m"
    counts+=("$count")
  done
  for c in "${counts[@]}"; do
    [[ "$c" == "${counts[0]}" ]] || { echo "mpi_scaling: DIFFERENT counts for $m: ${counts[*]}" >&2; exit 2; }
  done
done
