#!/usr/bin/env bash
# spectral_search energy: the largest Laplacian energies over all graphs on
# 9 and 10 vertices (default), with the graphs reaching them, wall and CPU
# time and peak memory; the maxima are checked against the known ones,
# 2 (p - 1)(p - p (p - 1) / n) at K_p u (n - p)K_1: 28 at K_7 u 2K_1 on 9
# vertices and 33.6 at K_7 u 3K_1 on 10.  Targets on 2 cores: under 1
# minute on 9 vertices, under 20 on 10.
#
#   bash bench/search/energy_maxima.sh [BUILD_DIR] [--orders "9 10"] [--cores C] [--ranks P] [--top K]
#   bash bench/search/energy_maxima.sh [BUILD_DIR] --long [--ranks P] [--parts M] [--checkpoint DIR]
#
# C cores (default 2, the targets' machine) are shared by P ranks (default
# 1), each with C / P threads.
#
# --long: the 1,018,997,864 graphs on 11 vertices (expected maximum 40.7272727273
# at K_8 u 3K_1, 2 * 7 * (8 - 56/11)); about 80 times the 10-vertex run.
# Each part holds only its K largest, so memory stays that of one rank's
# engine; with --checkpoint DIR a killed run resumes from its finished
# parts.  Not part of CI.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
orders="9 10"
ranks=1
cores=2
top=5
parts=""
checkpoint=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --orders) orders="$2"; shift 2 ;;
    --ranks) ranks="$2"; shift 2 ;;
    --cores) cores="$2"; shift 2 ;;
    --top) top="$2"; shift 2 ;;
    --long) orders=11; parts="${parts:-256}"; shift ;;
    --parts) parts="$2"; shift 2 ;;
    --checkpoint) checkpoint="$2"; shift 2 ;;
    *) unknown_argument "$1" ;;
  esac
done
build_search
need_tool nauty-geng nauty
make_scratch

threads=$((cores / ranks))
[[ $threads -lt 1 ]] && threads=1
echo "machine: $(uname -n), $(nproc) cores ($cores used), $(free -g | awk '/Mem:/ {print $2}') GB; $ranks rank(s) of $threads thread(s)"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"

launcher=()
if [[ "$ranks" -gt 1 ]]; then
  need_tool mpirun openmpi-bin
  launcher=(mpirun --allow-run-as-root --oversubscribe -np "$ranks")
fi

# The largest value of 2 (p - 1)(p - p (p - 1) / n) over p, as %.12g.
known_maximum() {
  awk -v n="$1" 'BEGIN { best = 0; for (p = 1; p <= n; ++p) { v = 2 * (p - 1) * (p - p * (p - 1) / n); if (v > best) best = v }
                         printf "%.12g", best }'
}

for n in $orders; do
  start=$(date +%s.%N)
  /usr/bin/time -f "%M %U %S" -o "$work/time" \
    "${launcher[@]}" "$search" energy --matrix L --top "$top" --geng "$n" --threads "$threads" \
    ${parts:+--parts "$parts"} ${checkpoint:+--checkpoint "$checkpoint"} > "$work/out" 2> "$work/err" || {
    echo "energy_maxima: the run on $n vertices failed:" >&2
    tail -5 "$work/err" >&2
    exit 2
  }
  end=$(date +%s.%N)
  read -r kb user sys < "$work/time"
  largest=$(sed -n '/^largest/{n;p}' "$work/out")
  value="${largest##* : }"
  expected=$(known_maximum "$n")
  check="= K_p u (n-p)K_1"
  [[ "$value" == "$expected" ]] || check="NEWS: the known maximum is $expected"
  printf 'n = %-3s graphs %-12s wall %8.1f s  cpu %8.1f s  peak %6d MB  largest %s  %s\n' "$n" \
    "$(sed -n 's/^graphs: //p' "$work/out")" "$(echo "$end - $start" | bc)" "$(echo "$user + $sys" | bc)" \
    $((kb / 1024)) "$largest" "$check"
  sed -n '/^largest/,$p' "$work/out" | sed 's/^/    /'
done
