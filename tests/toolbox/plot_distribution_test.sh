#!/usr/bin/env bash
# tools/plot_distribution on a real run file (slaplacian_distances on the
# 34 graphs of the example catalogue), on a query report and on an empty run
# file: each gives a PNG, and the counts drawn add up to the records.
# Exits 77 (skipped) without gnuplot.
#   plot_distribution_test.sh PLOT_SCRIPT DISTRIBUTION_BINS SLAPLACIAN_DISTANCES EXAMPLES_DIR
set -uo pipefail
plot="$1"
export DISTRIBUTION_BINS="$2"
tool="$3"
examples="$4"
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

: > sort1.dat
check test "$("$plot" sort1.dat)" == sort1_histogram.png
check is_png sort1_histogram.png

"$plot" missing.dat > /dev/null 2> err.txt
check test $? == 1
check grep -q 'cannot read "missing.dat"' err.txt

echo "plot_distribution: $passed passed, $failures failed"
[[ $failures == 0 ]]
