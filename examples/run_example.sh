#!/usr/bin/env bash
# Builds the programs and runs slaplacian_distances on the example catalogue
# in a fresh working directory (build/example_run), asking for the ten
# nearest pairs of graphs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cmake -S "$root" -B "$root/build" > /dev/null
cmake --build "$root/build" -j2 --target slaplacian_distances > /dev/null
run="$root/build/example_run"
rm -rf "$run" && mkdir -p "$run"
cp "$root/examples/graphs.txt" "$run/"
cd "$run"
printf '5\n10\n1\n7\n' | "$root/build/bin/slaplacian_distances" > console.txt
echo "Working directory: $run"
echo "The ten pairs of graphs with the nearest signless Laplacian spectra (slaplacian_result.txt):"
cat slaplacian_result.txt
