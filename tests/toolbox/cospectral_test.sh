#!/usr/bin/env bash
# The worked example examples/cospectral.sh on the programs of this build:
# all graphs on 7 vertices, and the counts of graphs with a cospectral mate
# must be the published ones.  Exits 77 (skipped) without nauty.
#   cospectral_test.sh SCRIPT BIN_DIR
set -uo pipefail
script="$1"
failures=0
passed=0
check() {
  if "$@"; then passed=$((passed + 1)); else echo "FAIL: $*"; failures=$((failures + 1)); fi
}

# Without nauty on the PATH the example installs nothing: it names what is
# missing and the one command that installs it, and fails.
bare="$(mktemp -d)"
trap 'rm -rf "$bare"' EXIT
ln -s "$(command -v dirname)" "$bare/dirname"
missing="$(PATH="$bare" SPECTRAL_BIN="$2" "$BASH" "$script" 7 2>&1)"
check test $? == 1
check grep -q "nauty-geng) is missing; install it with: apt-get install nauty" <<< "$missing"
check grep -q -- "--install" <<< "$missing"

if ! command -v nauty-geng > /dev/null; then
  echo "nauty (nauty-geng) is not installed: the rest skipped"
  [[ $failures == 0 ]] || exit 1
  exit 77
fi
output="$(SPECTRAL_BIN="$2" bash "$script" 7)"
status=$?
echo "$output"
check test $status == 0
check grep -q "^Graphs on 7 vertices: 1044 " <<< "$output"
for row in "adjacency A +110 +110" "Laplacian L = D - A +130 +130" "signless Laplacian Q = D \+ A +102 +102"; do
  check grep -qE "^  $row\$" <<< "$output"
done
echo "cospectral example: $passed passed, $failures failed"
[[ $failures == 0 ]]
