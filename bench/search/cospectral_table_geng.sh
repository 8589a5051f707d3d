#!/usr/bin/env bash
# The counts of graphs on N vertices (default 11) with a cospectral mate for
# A, L, Q and AC, and with a mate for all four, from one command:
#   spectral_search cospectral --geng N --matrix A,L,Q,AC --checkpoint DIR
# which makes each edge class once with the geng inside and decides it in
# memory (in shares where --memory MB cannot hold a class at once), each
# finished class kept in DIR: the same command started again decides only
# the classes not yet kept, and answers as a run never stopped.  Not part
# of CI: at 11 vertices some hours on 2 cores (see docs/scaling.md).
#
#   bash bench/search/cospectral_table_geng.sh [BUILD_DIR] [--order N] [--checkpoint DIR]
#        [--threads T] [--memory MB] [--program PATH]
#
# --program runs that binary as it is (a long run's own copy, which later
# builds leave alone); otherwise BUILD_DIR (default build-search-bench) is
# built in Release.  Prints the table, the published counts beside it, and
# the CPU time and peak memory of the run (/usr/bin/time -v).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
order=11
checkpoint=""
threads=2
memory=5000
program=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --order) order="$2"; shift 2 ;;
    --checkpoint) checkpoint="$2"; shift 2 ;;
    --threads) threads="$2"; shift 2 ;;
    --memory) memory="$2"; shift 2 ;;
    --program) program="$2"; shift 2 ;;
    *) unknown_argument "$1" ;;
  esac
done
checkpoint="${checkpoint:-${TMPDIR:-/tmp}/cospectral-table-geng-$order}"
if [[ -n "$program" ]]; then search="$program"; else build_search; fi
make_scratch
out="$work/out"
timing="$work/timing"

# Published counts of graphs with a mate (Haemers and Spence; Brouwer and
# Spence for A on 11 vertices).
declare -A published=([8A]=1722 [8L]=1767 [8Q]=1201 [8AC]=1166
                      [10A]=2560606 [10L]=1412438 [10Q]=636607 [11A]=215331676)

finished=$(ls "$checkpoint" 2> /dev/null | grep -c '^part-' || true)
echo "cospectral_table_geng: $order vertices, $threads threads, --memory $memory, $finished classes kept in $checkpoint" >&2
/usr/bin/time -v -o "$timing" "$search" cospectral --geng "$order" --matrix A,L,Q,AC --threads "$threads" \
  --memory "$memory" --checkpoint "$checkpoint" > "$out"
cat "$out"
echo
printf '%-6s %14s   %s\n' matrix "with a mate" published
while read -r letter graphs mates rest; do
  [[ "$letter" =~ ^(A|L|Q|AC)$ ]] || continue
  printf '%-6s %14s   %s\n' "$letter" "$mates" "${published[$order$letter]:-}"
done < "$out"
echo
sed -n -e 's/^\tUser time (seconds): /user s: /p' -e 's/^\tSystem time (seconds): /system s: /p' \
  -e 's/^\tElapsed (wall clock) time (h:mm:ss or m:ss): /wall: /p' \
  -e 's/^\tMaximum resident set size (kbytes): /peak kB: /p' "$timing"
