#!/usr/bin/env bash
# cmake --install of this build into a fresh prefix: the six programs in
# bin/, plot_distribution beside them finding its helper in libexec/, and
# nothing that reads a test hook (spectral_search's tests start a build of
# their own that has them, tests/search/split/spectral_search_with_hooks.cpp),
# and each program's manual page, found by man in the prefix and made from
# its --help (where help2man made the pages and man is installed).
#   install_test.sh BUILD_DIR [MAN_PAGES]   (MAN_PAGES ON: the build made them)
set -uo pipefail
build="$1"
man_pages="${2:-OFF}"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
failures=0
passed=0
check() {
  if "$@"; then passed=$((passed + 1)); else echo "FAIL: $*"; failures=$((failures + 1)); fi
}

cmake --install "$build" --prefix "$prefix" > "$prefix/install.log" 2>&1 || { cat "$prefix/install.log"; exit 1; }
programs=(slaplacian_distances laplacian_distances adjacency_distances laplacian_energy spectral_search
  graph6_to_catalogue plot_distribution draw_graphs)
for program in "${programs[@]}"; do
  check test -x "$prefix/bin/$program"
done
# The page says what --help says: its options, and the version line.
man_says() {  # man_says PAGE_TEXT_FILE WORD...
  local text="$1" word
  shift
  for word in "$@"; do grep -q -e "$word" "$text" || { echo "page lacks: $word"; return 1; }; done
}
if [[ "$man_pages" == ON ]] && command -v man > /dev/null; then
  for program in "${programs[@]}"; do
    page="$prefix/share/man/man1/$program.1"
    check test -s "$page"
    MANWIDTH=200 man -l "$page" > "$prefix/$program.txt" 2> "$prefix/$program.err"
    check test -s "$prefix/$program.txt"
    check man_says "$prefix/$program.txt" "^NAME" "$program"
  done
  check man_says "$prefix/spectral_search.txt" "--checkpoint DIR" "--version" "merge DIR" "Exit status"
  check man_says "$prefix/draw_graphs.txt" "--spectrum M"
  # Found by name, as `man spectral_search` finds it: man looks in the
  # share/man beside each bin directory on PATH.
  check test "$(env -u MANPATH PATH="$prefix/bin:$PATH" man -w spectral_search)" == "$prefix/share/man/man1/spectral_search.1"
else
  echo "manual pages: not checked (help2man made none, or man is missing)"
fi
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
