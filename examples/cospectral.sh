#!/usr/bin/env bash
# The worked example: how many graphs on 7 vertices share their spectrum with
# another graph, for the adjacency, Laplacian and signless Laplacian matrices.
#
# It makes the catalogue of all graphs on n vertices with nauty's geng and
# graph6_to_catalogue, runs the three distance tools on it in a fresh
# temporary directory with the query "distances less than 1e-9", counts the
# graphs that appear in some pair, and sets the counts beside the published
# ones (Haemers and Spence, 2004).
#
# Usage: examples/cospectral.sh [--keep] [--install] [n]   (n from 1 to 8, default 7)
#   n = 7 takes about a second; n = 8 (12346 graphs, 76 million pairs) a
#   few minutes and some 15 GB of temporary files.
#   --keep  keep the working directory (its path is printed), for instance to
#           plot a sort file with tools/plot_distribution
#   --install  install nauty with apt-get when it is missing (as root);
#           without it the script only says what is missing and how to get it
#
# Usage: examples/cospectral.sh --search [n]       (n from 1 to 10, default 7)
#   the same counts from spectral_search's "below 1e-9", which reads
#   nauty-geng's graph6 and never stores all pairs: n = 9 (274,668 graphs)
#   takes some 30 s of CPU (about a minute on two busy cores), n = 10
#   (12 million graphs) some 25 minutes of CPU, mostly the x87 spectra.
# The programs are built in build/ under the repository, or taken from the
# folder SPECTRAL_BIN names.  The exit status is 0 when every count agrees
# with the published one, 1 when one differs or the run fails.
set -euo pipefail

keep=false
install=false
order=7
search=false
for argument in "$@"; do
  case "$argument" in
    --keep) keep=true ;;
    --install) install=true ;;
    -h|--help) awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; exit 0 ;;
    [1-8]) order="$argument" ;;
    --search) search=true ;;
    9|10) order="$argument" ;;
    *) echo "cospectral.sh: unknown argument \"$argument\" (an order from 1 to 8, 9 or 10 with --search, --keep or --install)" >&2; exit 1 ;;
  esac
done
if ! $search && (( order > 8 )); then
  echo "cospectral.sh: $order vertices need --search (the distance tools store every pair)" >&2
  exit 1
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [[ -n "${SPECTRAL_BIN:-}" ]]; then
  bin="$(cd "$SPECTRAL_BIN" && pwd)"
else
  echo "Building the programs in $root/build ..."
  cmake -S "$root" -B "$root/build" > /dev/null
  cmake --build "$root/build" -j2 --target adjacency_distances laplacian_distances slaplacian_distances \
    graph6_to_catalogue > /dev/null
  bin="$root/build/bin"
fi
if $search && [[ -z "${SPECTRAL_BIN:-}" ]]; then
  cmake --build "$root/build" -j2 --target spectral_search > /dev/null
fi

# Nothing is installed unless asked for with --install.
if ! command -v nauty-geng > /dev/null; then
  if $install; then
    echo "Installing nauty with apt-get ..."
    apt-get install -y nauty
  else
    echo "cospectral.sh: nauty's geng (nauty-geng) is missing; install it with: apt-get install nauty" >&2
    echo "  (or run this script with --install to do so)" >&2
    exit 1
  fi
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/cospectral.XXXXXX")"
if $keep; then
  echo "Working directory: $work"
else
  trap 'rm -rf "$work"' EXIT
fi

if ! $search; then
nauty-geng -q "$order" | "$bin/graph6_to_catalogue" > "$work/graphs.txt"
graphs="$(grep -c '^Graph ' "$work/graphs.txt")"
fi

# Published counts of graphs with a cospectral mate: adjacency, Laplacian,
# signless Laplacian (Haemers and Spence, Enumeration of cospectral graphs,
# European Journal of Combinatorics 25, 2004).
declare -A published=(
  [4]="0 0 2" [5]="2 0 4" [6]="10 4 16" [7]="110 130 102" [8]="1722 1767 1201"
)
published[9]="51039 42595 19001"
published[10]="2560606 1412438 636607"
read -r -a expected <<< "${published[$order]:-- - -}"

# Menu choice 4, value 1e-9, mode 1 (less), then 7 to leave.
query=$'4\n1e-9\n1\n7\n'
tools=(adjacency_distances laplacian_distances slaplacian_distances)
reports=(dist_less_largest.txt laplacian_result.txt slaplacian_result.txt)
names=("adjacency A" "Laplacian L = D - A" "signless Laplacian Q = D + A")
found=()
if $search; then
  # spectral_search: the pairs below 1e-9 straight from graph6, each graph
  # numbered by its line, counted the same way as the tools' reports below.
  nauty-geng -q "$order" > "$work/graphs.g6"
  graphs="$(wc -l < "$work/graphs.g6")"
  for matrix in A L Q; do
    if ! "$bin/spectral_search" --matrix "$matrix" below 1e-9 "$work/graphs.g6" > "$work/below_$matrix.txt"; then
      echo "cospectral.sh: spectral_search --matrix $matrix failed" >&2
      exit 1
    fi
    found+=("$(awk -F'[,:]' 'NF >= 3 { seen[$1 + 0]; seen[$2 + 0] } END { print length(seen) }' \
      "$work/below_$matrix.txt")")
  done
fi
if ! $search; then
for k in 0 1 2; do
  folder="$work/${tools[$k]}"
  mkdir "$folder"
  ln -s ../graphs.txt "$folder/graphs.txt"
  if ! (cd "$folder" && printf '%s' "$query" | "$bin/${tools[$k]}" > console.txt); then
    echo "cospectral.sh: ${tools[$k]} failed (see $folder/console.txt)" >&2
    exit 1
  fi
  # Every graph that is one end of a pair at distance below 1e-9.
  found+=("$(awk -F'[,:]' 'NF >= 3 { seen[$1 + 0]; seen[$2 + 0] } END { print length(seen) }' \
    "$folder/${reports[$k]}")")
done
fi

echo
echo "Graphs on $order vertices: $graphs (nauty-geng $order)"
echo "Graphs with a cospectral mate (another graph at spectral distance < 1e-9):"
echo
printf '  %-30s %8s %11s\n' "matrix" "found" "published"
status=0
for k in 0 1 2; do
  mark=""
  if [[ "${expected[$k]}" != "-" && "${found[$k]}" != "${expected[$k]}" ]]; then
    mark="  <- differs"
    status=1
  fi
  printf '  %-30s %8s %11s%s\n' "${names[$k]}" "${found[$k]}" "${expected[$k]}" "$mark"
done
echo
echo "Published: Haemers and Spence, Enumeration of cospectral graphs (2004)."
exit "$status"
