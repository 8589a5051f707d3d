#!/usr/bin/env bash
# Builds the fuzz targets with clang++-14, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in their own build directory, then runs each one
# for a bounded time from its seed corpus.  Fails on the first finding; the
# input that caused it is left in the crash directory printed at the end.
#
#   tests/fuzz/run_fuzzers.sh [seconds per target, default 60]
#
# Environment: FUZZ_BUILD_DIR (default build-fuzz under the repository),
# FUZZ_TARGETS (default "matrix_reader catalogue_pass distance_menu").
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
seconds="${1:-60}"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
targets="${FUZZ_TARGETS:-matrix_reader catalogue_pass distance_menu}"

# clang++-14 with its libFuzzer runtime; installed from Debian's packages
# where it is missing and this runs as root.
has_libfuzzer() {
  command -v clang++-14 > /dev/null &&
    printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' |
      clang++-14 -fsanitize=fuzzer,address,undefined -x c++ - -o "${TMPDIR:-/tmp}/libfuzzer_probe.$$" 2> /dev/null
}
if ! has_libfuzzer && [ "$(id -u)" = 0 ] && command -v apt-get > /dev/null; then
  echo "run_fuzzers: installing clang-14 and libclang-rt-14-dev"
  { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq clang-14 libclang-rt-14-dev; } \
    > /dev/null 2>&1 || true
fi
if ! has_libfuzzer; then
  echo "run_fuzzers: clang++-14 with libFuzzer is not available; fuzzing skipped"
  exit 0
fi
rm -f "${TMPDIR:-/tmp}/libfuzzer_probe.$$"

mkdir -p "$build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
  -DSPECTRAL_SANITIZE=ON -DSPECTRAL_FUZZ=ON -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" > "$build/fuzz_configure.log" 2>&1 ||
  { cat "$build/fuzz_configure.log"; exit 1; }
for target in $targets; do
  cmake --build "$build" -j2 --target "${target}_fuzzer" > "$build/fuzz_build.log" 2>&1 || { cat "$build/fuzz_build.log"; exit 1; }
done

# Per-input limits: a hang shows as a timeout, a runaway allocation as an
# out-of-memory finding.
max_len_matrix_reader=4096
max_len_catalogue_pass=8192
max_len_distance_menu=1024

crashes="$build/findings"
mkdir -p "$crashes" "$build/fuzz_tmp"
status=0
for target in $targets; do
  work="$build/corpus_$target"  # grows across runs; the seeds stay in the repository
  mkdir -p "$work"
  max_len_var="max_len_$target"
  echo "== fuzzing $target for $seconds s"
  if ! TMPDIR="$build/fuzz_tmp" ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=0 \
     UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
     "$build/tests/fuzz/${target}_fuzzer" "$work" "$root/tests/fuzz/corpus/$target" \
       -max_total_time="$seconds" -timeout=120 -rss_limit_mb=2048 -max_len="${!max_len_var}" \
       -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$crashes/${target}-" \
       > "$build/fuzz_$target.log" 2>&1; then
    echo "run_fuzzers: $target found a fault; the last lines of its log:"
    tail -n 60 "$build/fuzz_$target.log"
    ls -l "$crashes" | grep -- "$target-" || true
    status=$((status + 1))
  else
    grep -E '^stat::number_of_executed_units|^#[0-9]+ +DONE' "$build/fuzz_$target.log" | tail -n 2 || true
  fi
done
echo "run_fuzzers: $(($(wc -w <<< "$targets") - status)) passed, $status failed"
exit "$status"
