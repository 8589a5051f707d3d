#!/usr/bin/env bash
# tools/plot_distribution on a real run file (slaplacian_distances on the
# 34 graphs of the example catalogue), on a query report and on an empty run
# file, on a run directory and on spectral_search's histogram: each gives a
# PNG, and the counts drawn add up to the records; an empty run file is an
# error naming the one to use.  Exits 77 (skipped) without gnuplot.
#   plot_distribution_test.sh PLOT_SCRIPT DISTRIBUTION_BINS SLAPLACIAN_DISTANCES EXAMPLES_DIR SPECTRAL_SEARCH
set -uo pipefail
plot="$1"
export DISTRIBUTION_BINS="$2"
tool="$3"
examples="$4"
search="$5"
command -v gnuplot > /dev/null || { echo "gnuplot is not installed: skipped"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
passed=0

is_png() { [[ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" == 89504e470d0a1a0a ]]; }
total() { "$DISTRIBUTION_BINS" "$@" | awk 'NF == 3 && $3 ~ /^[0-9]+$/ { s += $3 } END { print s + 0 }'; }
check() {
  if "$@"; then passed=$((passed + 1)); else echo "FAIL: $*"; failures=$((failures + 1)); fi
}

cd "$work"
cp "$examples/graphs.txt" .
# Menu choice 4: the distances less than 100, that is every pair; then exit.
printf '4\n100\n1\n7\n' | "$tool" > console.txt || { echo "FAIL: slaplacian_distances"; exit 1; }
pairs=$((34 * 33 / 2))

check test "$("$plot" sort2.dat)" == sort2_histogram.png
check is_png sort2_histogram.png
check test "$(total sort2.dat)" == "$pairs"

check test "$("$plot" --log --bins 10 -t "the example's \"34\" graphs" -o "$work/report plot.png" slaplacian_result.txt)" == "$work/report plot.png"
check is_png "$work/report plot.png"
check test "$(total slaplacian_result.txt)" == "$pairs"

# The empty run file is an error that names the one holding the result.
: > sort1.dat
"$plot" sort1.dat > out.txt 2> err.txt
check test $? == 1
check grep -q '"sort1.dat" is empty; the result of this run is in "./sort2.dat"' err.txt
check test ! -e sort1_histogram.png

# A run directory: the run file that holds the result is found.
check test "$(cd / && "$plot" -o "$work/dir.png" "$work")" == "$work/dir.png"
check is_png "$work/dir.png"
mkdir empty_run && : > empty_run/sort1.dat && : > empty_run/sort2.dat
"$plot" empty_run > /dev/null 2> err.txt
check test $? == 1
check grep -q 'neither "empty_run/sort1.dat" nor "empty_run/sort2.dat" holds a record' err.txt

# Bins counted by spectral_search are drawn as they are, not binned again:
# the title has their matrix and the drawn counts are theirs.
"$search" --matrix L --catalogue graphs.txt histogram 0.5 > bins.txt
check test "$("$plot" -o bins.png -s bins.gp bins.txt 2> err.txt)" == bins.png
check is_png bins.png
check test ! -s err.txt
check grep -q "^set title '.*, Laplacian L = D - A, bin width 0.5'$" bins.gp
# -t adds a second line; bins of an older spectral_search, with no
# "matrix:" line, are drawn with the matrix left out of the title.
"$plot" -o sub.png -s sub.gp -t "all graphs" bins.txt > /dev/null
check grep -q "^set title '.*, Laplacian L = D - A, bin width 0.5'\..*'all graphs'$" sub.gp
# (in a directory of their own: the run's manifest here names a matrix)
mkdir old && grep -v '^matrix: ' bins.txt > old/bins.txt
"$plot" -o old.png -s old.gp old/bins.txt > /dev/null
check is_png old.png
check grep -q "^set title 'graphs.txt: 561 pairs of graphs, bin width 0.5'$" old.gp
# The energies' bins: the matrix names the x axis.
"$search" --matrix A --catalogue graphs.txt energy --width 1 > energy_bins.txt
"$plot" -o energy.png -s energy.gp energy_bins.txt > /dev/null
check grep -q "^set xlabel 'energy (of A)'$" energy.gp
check grep -q ", adjacency A, bin width 1'$" energy.gp
drawn() { awk 'NF == 3 && $3 ~ /^[0-9]+$/ { s += $3 } END { print s + 0 }' "$1"; }
check test "$(drawn bins.txt)" == "$pairs"

"$plot" missing.dat > /dev/null 2> err.txt
check test $? == 1
check grep -q 'cannot read "missing.dat"' err.txt

echo "plot_distribution: $passed passed, $failures failed"
[[ $failures == 0 ]]
