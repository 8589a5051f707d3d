# What every script of bench/search begins with, sourced at its top (after
# `set -euo pipefail`), with no arguments of its own:
#
#   source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
#
# Sourced so, it sees the script's arguments, and takes the first off them
# when it is not an option: that is the build directory, else
# $root/$bench_build_name (default build-search-bench; a script sets
# bench_build_name before sourcing for another).  It sets
#   bench_name  the script's name without .sh, which starts its messages
#   here, root  bench/search and the repository
#   build       the build directory; search, spectral_search in it
# and gives the script
#   build_search [CMAKE_FLAG...] [-- TARGET...]
#               configures the build directory (Release, no tests) and
#               builds spectral_search, or the targets named
#   need_tool COMMAND PACKAGE
#               ends the script, naming the Debian package, without COMMAND
#   make_scratch
#               work: a fresh scratch directory, removed when the script ends
#   unknown_argument ARG
#               ends the script for an argument it does not take
#   time_run NAME COMMAND...
#               runs COMMAND (after make_scratch) with its standard output
#               in $work/NAME, and sets wall (seconds), cpu (user + sys
#               seconds, its children's included) and peak_mb (the largest
#               process's resident memory)
bench_name="$(basename "$0" .sh)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$root/${bench_build_name:-build-search-bench}"
if [[ $# -gt 0 && "$1" != --* ]]; then build="$1"; shift; fi
search="$build/bin/spectral_search"

build_search() {
  local flags=() targets=(spectral_search)
  while [[ $# -gt 0 && "$1" != -- ]]; do flags+=("$1"); shift; done
  if [[ $# -gt 0 ]]; then shift; targets=("$@"); fi
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSPECTRAL_BUILD_TESTS=OFF "${flags[@]}" > /dev/null
  cmake --build "$build" -j2 --target "${targets[@]}" > /dev/null
}

need_tool() {
  command -v "$1" > /dev/null || { echo "$bench_name: $1 not found (Debian: $2)" >&2; exit 1; }
}

make_scratch() {
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
}

unknown_argument() {
  echo "$bench_name: unknown argument $1" >&2
  exit 1
}

time_run() {
  local name="$1" start end kb user sys
  shift
  start=$(date +%s.%N)
  /usr/bin/time -f "%M %U %S" -o "$work/.time" "$@" > "$work/$name"
  end=$(date +%s.%N)
  read -r kb user sys < "$work/.time"
  wall=$(echo "$end - $start" | bc)
  cpu=$(echo "$user + $sys" | bc)
  peak_mb=$((kb / 1024))
}
