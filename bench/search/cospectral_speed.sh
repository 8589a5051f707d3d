#!/usr/bin/env bash
# cospectral --matrix A --geng N (default 10) against `nauty-geng -q N`
# alone, side by side in one run: the ratio to geng on the default threads
# (target at most 3), and the run on 1 and on 6 threads (target: 6 threads
# at least 3 times faster than 1).  Wall and CPU times each, with the load
# average, since the machine is shared; every run's output must be the
# same bytes (checked).
#
#   bash bench/search/cospectral_speed.sh [BUILD_DIR] [--order N] [--matrix X]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
order=10
matrix=A
while [[ $# -gt 0 ]]; do
  case "$1" in
    --order) order="$2"; shift 2 ;;
    --matrix) matrix="$2"; shift 2 ;;
    *) unknown_argument "$1" ;;
  esac
done
build_search
need_tool nauty-geng nauty
make_scratch

measure() {  # label, output name, command...
  local label="$1"
  shift
  time_run "$@"
  printf '%-44s %8.2f s %8.2f s %7d MB   load %s\n' "$label" "$wall" "$cpu" "$peak_mb" "$(cut -d' ' -f1 /proc/loadavg)"
}

echo "machine: $(uname -n), $(nproc) cores; load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-44s %10s %10s %10s\n' command wall cpu peak
measure "nauty-geng -q $order > /dev/null" geng nauty-geng -q "$order"
geng_wall=$wall
measure "cospectral --matrix $matrix --geng $order" default "$search" cospectral --matrix "$matrix" --geng "$order"
default_wall=$wall
measure "  the same, --threads 1" one "$search" cospectral --matrix "$matrix" --geng "$order" --threads 1
one_wall=$wall
measure "  the same, --threads 6" six "$search" cospectral --matrix "$matrix" --geng "$order" --threads 6
six_wall=$wall
for name in one six; do
  cmp -s "$work/default" "$work/$name" || { echo "cospectral_speed: DIFFERENT output on $name thread(s)" >&2; exit 2; }
done
printf 'cospectral / geng alone: %.2f (target at most 3)\n' "$(echo "$default_wall / $geng_wall" | bc -l)"
printf '1 thread / 6 threads: %.2f (target at least 3; needs 6 free cores)\n' "$(echo "$one_wall / $six_wall" | bc -l)"
