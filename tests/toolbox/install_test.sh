#!/usr/bin/env bash
# cmake --install of this build into a fresh prefix: the six programs in
# bin/, plot_distribution beside them finding its helper in libexec/, and
# nothing that reads a test hook (spectral_search's tests start a build of
# their own that has them, tests/search/split/spectral_search_with_hooks.cpp).
#   install_test.sh BUILD_DIR
set -uo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
failures=0
passed=0
check() {
  if "$@"; then passed=$((passed + 1)); else echo "FAIL: $*"; failures=$((failures + 1)); fi
}

cmake --install "$build" --prefix "$prefix" > "$prefix/install.log" 2>&1 || { cat "$prefix/install.log"; exit 1; }
for program in slaplacian_distances laplacian_distances adjacency_distances laplacian_energy spectral_search \
  graph6_to_catalogue plot_distribution; do
  check test -x "$prefix/bin/$program"
done
check test -z "$(grep -rl SPECTRAL_SEARCH_ "$prefix")"
check test -x "$prefix/libexec/spectral_toolkit/distribution_bins"
check test "$(printf 'Bg\n' | "$prefix/bin/graph6_to_catalogue" | head -1)" == "Graph 1, n = 3, Bg"
if command -v gnuplot > /dev/null; then
  # The installed script finds the installed helper on its own.
  printf '1, 2 : 0.5\n' > "$prefix/report.txt"
  check test "$(cd "$prefix" && env -u DISTRIBUTION_BINS bin/plot_distribution report.txt)" == report_histogram.png
fi
echo "install: $passed passed, $failures failed"
[[ $failures == 0 ]]
