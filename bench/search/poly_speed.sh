#!/usr/bin/env bash
# The exact characteristic polynomial alone: microseconds of CPU a
# polynomial for A, L, Q and AC on two slices of geng's output (11
# vertices, 27 edges, part 0 of 200: 776,842 graphs; 10 vertices, part 0
# of 20: 855,033 graphs), decoded into memory before the clock starts
# (bench/search/poly_speed.cpp).  With --against REV the same program is
# built from the commit REV as well and run beside it, matrix by matrix,
# and the checksums of all keys must agree (the keys are the same bytes).
# Targets: under 2.6 us a polynomial at 11 vertices for each matrix.
#
#   bash bench/search/poly_speed.sh [BUILD_DIR] [--against REV] [--matrices "A L Q AC"]
#
# One thread; run it under `nice` on a shared machine and compare CPU
# times, not wall times.  Not part of CI.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$root/build-bench"
if [[ $# -gt 0 && "$1" != --* ]]; then build="$1"; shift; fi
against=""
matrices="A L Q AC"
while [[ $# -gt 0 ]]; do
  case "$1" in
    --against) against="$2"; shift 2 ;;
    --matrices) matrices="$2"; shift 2 ;;
    *) echo "poly_speed: unknown argument $1" >&2; exit 1 ;;
  esac
done
command -v nauty-geng > /dev/null || { echo "poly_speed: nauty-geng not found (Debian: nauty)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cmake -S "$root/bench" -B "$build" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" -j2 --target poly_speed > /dev/null
programs=("$build/bin/poly_speed")
labels=("this tree")
if [[ -n "$against" ]]; then
  # The commit's sources with this tree's benchmark program (it uses only
  # append_poly_key, which every commit has).
  mkdir -p "$work/src"
  git -C "$root" archive "$against" | tar -x -C "$work/src"
  cp "$here/poly_speed.cpp" "$work/src/bench/search/poly_speed.cpp"
  cp "$root/bench/CMakeLists.txt" "$work/src/bench/CMakeLists.txt"
  cmake -S "$work/src/bench" -B "$work/build" -DCMAKE_BUILD_TYPE=Release > /dev/null
  cmake --build "$work/build" -j2 --target poly_speed > /dev/null
  programs+=("$work/build/bin/poly_speed")
  labels+=("$against")
fi

nauty-geng -q 11 27:27 0/200 > "$work/g11"
nauty-geng -q 10 0/20 > "$work/g10"
echo "machine: $(uname -n), $(nproc) cores; load average $(cut -d' ' -f1-3 /proc/loadavg)"
for slice in g11 g10; do
  echo "slice $slice: $(wc -l < "$work/$slice") graphs"
  for matrix in $matrices; do
    for k in "${!programs[@]}"; do
      printf '  %-12s ' "${labels[$k]}"
      "${programs[$k]}" "$matrix" < "$work/$slice" | tee "$work/out.$k"
    done
    if [[ -n "$against" ]]; then
      [[ "$(awk '{print $NF}' "$work/out.0")" == "$(awk '{print $NF}' "$work/out.1")" ]] ||
        { echo "poly_speed: the keys of $matrix DIFFER from those of $against" >&2; exit 2; }
    fi
  done
done
