#!/usr/bin/env bash
# spectral_search and the Python module side by side: the wall time of the
# program and of spectral_toolkit for histogram (width 0.5), below 0.5,
# nearest 1000 and neighbours on all 274,668 graphs on 9 vertices, for the
# signless Laplacian Q with 2 threads each.  Both read the same graph6 file
# (the module as a pathlib.Path) and run the same engines on the same
# tables, so the module should take little more than the program: the
# ratio column is module / program.
#
#   bash bench/search/python_vs_program.sh [BUILD_DIR] [--order N] [--runs R]
#
# BUILD_DIR (default build-python-bench) is configured Release and the two
# targets built there.  Each time is the median of R runs (default 1) of
# the whole process, start-up included: the interpreter and numpy for the
# module, the results turned into Python objects.
set -euo pipefail
bench_build_name=build-python-bench
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
order=9
runs=1
while [[ $# -gt 0 ]]; do
  case "$1" in
    --order) order="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    *) unknown_argument "$1" ;;
  esac
done
python=/usr/bin/python3
need_tool nauty-geng nauty
build_search -DPython_EXECUTABLE="$python" -- spectral_search spectral_toolkit_core
[[ -f "$build/python/spectral_toolkit/__init__.py" ]] || { echo "python_vs_program: the module was not built" >&2; exit 1; }
make_scratch
graphs="$work/graphs.g6"
nauty-geng -q "$order" > "$graphs"

echo "machine: $(uname -n), $(nproc) cores; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "input: all $(wc -l < "$graphs") graphs on $order vertices; matrix Q, --threads 2; median of $runs run(s)"

# The median wall time in seconds of `runs` runs of the command.
median_wall() {
  local times=()
  for ((r = 0; r < runs; r++)); do
    local start end
    start=$(date +%s.%N)
    "$@" > /dev/null
    end=$(date +%s.%N)
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}

module() {  # function, argument...
  PYTHONPATH="$build/python" "$python" -c '
import pathlib, sys
import spectral_toolkit as st
name, path, *arguments = sys.argv[1:]
arguments = [int(a) if name == "nearest_pairs" else a for a in arguments]
getattr(st, name)(pathlib.Path(path), *arguments, matrix="Q", threads=2)
' "$@"
}

printf '%-12s %10s %10s %7s\n' command program module ratio
compare() {  # label, program words, module function and argument
  local label="$1" words="$2" function="$3" argument="$4"
  local a b
  # shellcheck disable=SC2086
  a=$(median_wall "$search" --threads 2 --matrix Q $words "$graphs")
  if [[ -n "$argument" ]]; then
    b=$(median_wall module "$function" "$graphs" "$argument")
  else
    b=$(median_wall module "$function" "$graphs")
  fi
  printf '%-12s %9ss %9ss %7s\n' "$label" "$a" "$b" "$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", b / a }')"
}
compare histogram "histogram 0.5" histogram 0.5
compare below "below 0.5" pairs_below 0.5
compare nearest "nearest 1000" nearest_pairs 1000
compare neighbours "neighbours" neighbours ""
