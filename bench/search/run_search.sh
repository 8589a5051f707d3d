#!/usr/bin/env bash
# spectral_search's figures, side by side with the numpy/scipy peer, in one
# run (2 cores).  Needs nauty-geng, python3-numpy and python3-scipy.
#
#   bash bench/search/run_search.sh [BUILD_DIR] [--with-10]
#
# 9 vertices always; --with-10 adds the 10-vertex runs (about half an hour).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build-search-bench}"
with10=false
[[ "${2:-}" == --with-10 ]] && with10=true
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSPECTRAL_BUILD_TESTS=OFF > /dev/null
cmake --build "$build" -j2 --target spectral_search > /dev/null
search="$build/bin/spectral_search"
# Debian's interpreter, where python3-numpy and python3-scipy live (a python3
# earlier on PATH may lack them).
python=/usr/bin/python3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
nauty-geng -q 9 > "$work/g9.g6"

measure() {  # label, command...
  local label="$1"
  shift
  local start end
  start=$(date +%s.%N)
  /usr/bin/time -f "%M" -o "$work/mem" "$@" > "$work/out"
  end=$(date +%s.%N)
  printf '%-44s %8.1f s %8d MB   %s\n' "$label" "$(echo "$end - $start" | bc)" $(( $(cat "$work/mem") / 1024 )) \
    "$(head -c 300 "$work/out" | tr '\n' ' ' | cut -c1-90)"
}

echo "== 9 vertices (274,668 graphs) =="
for m in A L Q; do
  measure "cospectral --matrix $m" "$search" cospectral --matrix $m "$work/g9.g6"
done
measure "below 0.5 --count --matrix Q" "$search" --matrix Q below 0.5 --count "$work/g9.g6"
measure "peer: eigvalsh + cKDTree.query_pairs(0.5, p=1)" "$python" "$here/peer.py" 0.5 < "$work/g9.g6"
measure "below 1e-9 --count --matrix A" "$search" --matrix A below 1e-9 --count "$work/g9.g6"
measure "neighbours --matrix Q" "$search" --matrix Q neighbours "$work/g9.g6"
measure "histogram 0.25 --matrix Q" "$search" --matrix Q histogram 0.25 "$work/g9.g6"

if $with10; then
  echo "== 10 vertices (12,005,168 graphs, from nauty-geng through a pipe) =="
  for m in A L Q; do
    measure "cospectral --matrix $m" bash -c "nauty-geng -q 10 | '$search' cospectral --matrix $m"
  done
  measure "below 0.01 --count --matrix Q" bash -c "nauty-geng -q 10 | '$search' --matrix Q below 0.01 --count"
  measure "nearest 1000 --matrix Q" bash -c "nauty-geng -q 10 | '$search' --matrix Q nearest 1000"
fi
