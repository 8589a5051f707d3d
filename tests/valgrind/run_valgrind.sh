#!/usr/bin/env bash
# Memcheck over the in-process tests (matrix library, record layout, and the
# fuzz targets' replays, which run the reader, the catalogue pass, the sort
# and the menu in one process), then over every program on a small
# catalogue: all passes, every menu option, answers that are not numbers,
# the end of the input at a prompt, and the malformed catalogues that end a
# catalogue pass early; last, spectral_search split into parts in one
# process (checkpoint, spill, merge).  Any memcheck error or definite leak fails the run.
#
#   tests/valgrind/run_valgrind.sh [build directory, default build]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"

if ! command -v valgrind > /dev/null; then
  echo "run_valgrind: valgrind is not installed; memcheck skipped"
  exit 0
fi

logs="$build/valgrind"
rm -rf "$logs" && mkdir -p "$logs"
failures=0
runs=0

# check <name> <expected status, or "any"> <directory> <command...>: runs
# the command in the directory with standard input from the file $input.
check() {
  local name="$1" expected="$2" dir="$3"
  shift 3
  local status=0
  (cd "$dir" && exec valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
    --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect --track-origins=yes \
    --log-file="$logs/$name.log" "$@") < "$input" > "$logs/$name.out" 2> "$logs/$name.err" || status=$?
  runs=$((runs + 1))
  if [ "$status" -eq 99 ]; then
    echo "run_valgrind: $name: memcheck found errors:"
    grep -A30 -m1 -E 'Invalid|uninitialised|definitely lost|indirectly lost|Mismatched|overlap' "$logs/$name.log" ||
      tail -40 "$logs/$name.log"
    failures=$((failures + 1))
  elif [ "$expected" != any ] && [ "$status" -ne "$expected" ]; then
    echo "run_valgrind: $name: exit status $status, expected $expected"
    tail -5 "$logs/$name.err"
    failures=$((failures + 1))
  fi
}

# A catalogue of random graphs: count, order, seed; "laplacian" writes D - A.
catalogue() {
  awk -v count="$1" -v n="$2" -v seed="$3" -v kind="${4:-adjacency}" 'BEGIN {
    srand(seed)
    for (g = 1; g <= count; ++g) {
      for (i = 1; i <= n; ++i) { d[i] = 0; a[i, i] = 0 }
      for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) {
        a[i, j] = a[j, i] = (rand() < 0.5); d[i] += a[i, j]; d[j] += a[i, j]
      }
      printf "%d, n = %d\n", g, n
      for (i = 1; i <= n; ++i) {
        line = ""
        for (j = 1; j <= n; ++j) {
          v = kind == "laplacian" ? (i == j ? d[i] : -a[i, j]) : a[i, j]
          line = line (j > 1 ? " " : "") v
        }
        print line
      }
    }
  }'
}

input=/dev/null
echo "== memcheck: in-process tests"
# Valgrind computes x87 extended values in 64-bit precision, so the tests
# that pin extended results bit for bit fail under it: only memcheck's own
# findings count for them.
for test in matrix/jacobi_matrix_test matrix/jacobi_spectrum_test records/records_test; do
  if [ -x "$build/tests/$test" ]; then
    name="$(basename "$test")"
    check "$name" any "$build/tests/$(dirname "$test")" "./$name"
    differing="$(grep -c '^\[  FAILED  \] [A-Za-z_]*\.[A-Za-z_]* (' "$logs/$name.out" || true)"
    [ "$differing" -gt 0 ] && echo "  $name: $differing tests differ in 64-bit precision (expected under valgrind)"
  fi
done
for target in matrix_reader catalogue_pass distance_menu; do
  check "replay_$target" 0 "$logs" "$build/tests/fuzz/${target}_replay" \
    "$root/tests/fuzz/corpus/$target" "$root/tests/fuzz/regressions/$target"
done

echo "== memcheck: the programs on a small catalogue"
work="$logs/work"
distance_menu=$'1\n2\n3\n4\n2.5\n1\n4\n2.5\n2\n5\n10\n1\n5\n10\n2\n6\n1\n4\n6\n4\n1\n0\n8\n-1\nabc\n4\nx\n5\nk\n6\n1\nright\n5\n99999\n2\n5\n-3\n1\n7\n'
energy_menu=$'1\n2\n3\n0\n5\n-1\nabc\n4\n'
run_program() {  # name, program, catalogue file, catalogue text, menu text, expected status[, sort chunk]
  rm -rf "$work" && mkdir -p "$work"
  [ -n "$4" ] && printf '%s' "$4" > "$work/$3"
  printf '%s' "$5" > "$logs/$1.in"
  input="$logs/$1.in"
  if [ -n "${7:-}" ]; then
    SPECTRAL_SORT_CHUNK_RECORDS="$7" check "$1" "$6" "$work" "$2"
  else
    check "$1" "$6" "$work" "$2"
  fi
}
# 50 graphs: 1,225 distances, two chunks with a sort chunk of 1,000 records.
graphs="$(catalogue 50 6 1)"
laplacians="$(catalogue 1200 3 2 laplacian)"
for tool in slaplacian_distances laplacian_distances adjacency_distances; do
  run_program "$tool" "$build/bin/$tool" graphs.txt "$graphs" "$distance_menu" 0
  run_program "${tool}_small_chunk" "$build/bin/$tool" graphs.txt "$graphs" "$distance_menu" 0 1000
done
run_program laplacian_energy "$build/bin/laplacian_energy" graphs_L.txt "$laplacians" "$energy_menu" 0
run_program laplacian_energy_small_chunk "$build/bin/laplacian_energy" graphs_L.txt "$laplacians" \
  "$energy_menu" 0 1000

echo "== memcheck: input that ends a pass or a dialogue early"
# A catalogue the pass could not read to its end, or whose graphs it
# skipped, ends the run with status 3 after the menu.
tool="$build/bin/adjacency_distances"
edge=$'0 1\n1 0\n'
run_program end_of_input_at_a_prompt "$tool" graphs.txt "$graphs" $'4\n2.5\n' 0
run_program header_without_matrix "$tool" graphs.txt "1"$'\n'"$edge"$'2\n' $'2\n7\n' 3
run_program cut_in_later_row "$tool" graphs.txt "1"$'\n'"$edge"$'2\n0 1 1\n1 0' $'2\n7\n' 3
# Valgrind computes x87 values in 64-bit precision, so whether 1e99999 reads
# as a number differs from a native run: only memcheck's findings count here.
run_program unreadable_number "$tool" graphs.txt "1"$'\n'"$edge"$'2\n0 1\n1e99999 0\n' $'2\n7\n' any
run_program row_longer_than_the_first "$tool" graphs.txt "1"$'\n'"$edge"$'2\n0 1\n1 0 1\n' $'2\n7\n' 3
run_program order_33 "$tool" graphs.txt "1"$'\n'"$edge"$'33\n'"$(catalogue 1 33 3 | tail -n 33)"$'\n' $'2\n7\n' 3
run_program cr_alone_as_line_end "$tool" graphs.txt $'1\r0 1\r1 0\r' $'2\n7\n' 3
run_program missing_catalogue "$tool" graphs.txt "" $'7\n' 1

echo "== memcheck: spectral_search split into parts, in one process"
# Parts recorded in a checkpoint, found there again, refused by another run;
# parts and keys spilled to disk; one part alone, and an incomplete merge.
# Valgrind's 64-bit x87 may refuse a spectrum as inexact: only memcheck's
# findings count for the pair commands.
search="$build/bin/spectral_search"
rm -rf "$work" && mkdir -p "$work"
printf '%s' "$graphs" > "$work/graphs.txt"
input="$logs/empty.in"
: > "$input"
split_run() {  # name, expected status, arguments...
  local name="$1" expected="$2"
  shift 2
  TMPDIR="$work" check "$name" "$expected" "$work" "$search" --catalogue graphs.txt --threads 1 "$@"
}
split_run search_parts_recorded 0 cospectral --list --parts 3 --checkpoint ck
split_run search_parts_resumed 0 cospectral --list --parts 3 --checkpoint ck
split_run search_parts_refused 2 cospectral --matrix A --parts 3 --checkpoint ck
split_run search_parts_spilled_keys 0 cospectral --list --parts 3 --memory 0.0001
split_run search_parts_spilled_spectra any below 1 --parts 3 --memory 0.0001
split_run search_one_part any neighbours --part 1/2 --checkpoint one
check search_merge_incomplete 2 "$work" "$search" merge one

echo "run_valgrind: $((runs - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
