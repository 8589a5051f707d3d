#!/usr/bin/env bash
# The distance tools against the disk they write to, in one command:
#
#   bench/disk_speed.sh [RUNS]            (default 3 runs)
#
# Each run, in the same scratch directory and one right after the other:
#
#   ours   slaplacian_distances on every graph on 8 vertices (12,346), start
#          to menu (the menu answered with 7, Exit), under /usr/bin/time -v:
#          wall time, peak resident memory, and the bytes it wrote and read
#          (the file system outputs and inputs, which count direct transfers)
#   floor  the same bytes written and then read with dd and direct transfers
#          (O_DIRECT, 8 MiB blocks) and nothing computed: what the disk allows
#   numpy  bench/numpy_peer.py on the same catalogue (Debian's /usr/bin/python3)
#
# and then the ratios ours / floor (target at most 1.3) and ours / numpy
# (target at most 0.25), and the peak memory (target under 400 MB).  The
# machine is shared: the medians over the runs are the figures to quote,
# with the load average printed beside them.
#
# Environment:
#   BENCH_DIR        scratch directory (default /tmp/spectral-bench), never
#                    inside the repository; needs about 11 GB free
#   BENCH_BUILD_DIR  build directory (default <repo>/build-bench)
#   BENCH_ORDER      order of the graphs (default 8)
#   BENCH_NUMPY_THREADS  BLAS threads of the numpy peer (default 2)
#   BENCH_NO_NUMPY   set to skip the numpy peer (its ratio is then left out)
#   BENCH_TOOL       the program to measure instead of the one built (an
#                    earlier build, for a before-and-after in one sitting)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
RUNS="${1:-3}"
BENCH_DIR="${BENCH_DIR:-/tmp/spectral-bench}"
BUILD="${BENCH_BUILD_DIR:-$root/build-bench}"
ORDER="${BENCH_ORDER:-8}"
PY=/usr/bin/python3
WORK="$BENCH_DIR/disk-speed"

die() { printf 'disk_speed.sh: %s\n' "$*" >&2; exit 1; }

case "$RUNS" in '' | *[!0-9]*) die "RUNS must be a number" ;; esac
[ "$RUNS" -ge 1 ] || die "RUNS must be at least 1"
[ -x /usr/bin/time ] || die "/usr/bin/time (Debian package time) is needed"
command -v nauty-geng > /dev/null || die "nauty-geng (Debian package nauty) is needed"
command -v dd > /dev/null || die "dd is needed"
mkdir -p "$WORK"
case "$(cd "$BENCH_DIR" && pwd)/" in "$root"/*) die "BENCH_DIR must lie outside the repository" ;; esac
free_gb=$(df -P -k "$WORK" | awk 'NR == 2 { print int($4 / 1048576) }')
[ "$free_gb" -ge 11 ] || die "$WORK has $free_gb GB free; about 11 GB are needed"

echo "building slaplacian_distances in Release into $BUILD"
cmake -S "$here" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release > "$WORK/cmake.log" 2>&1 || { tail -20 "$WORK/cmake.log"; die "cmake failed"; }
cmake --build "$BUILD" -j2 --target slaplacian_distances graph6_to_catalogue > "$WORK/build.log" 2>&1 ||
  { grep -E 'error' "$WORK/build.log" | head -20; die "the build failed"; }
TOOL="${BENCH_TOOL:-$BUILD/bin/slaplacian_distances}"
echo "  commit $(git -C "$root" log -1 --format=%h 2> /dev/null || echo '?'), $(git -C "$root" status --porcelain --untracked-files=no 2> /dev/null | wc -l) tracked files modified"

CATALOGUE="$WORK/graphs$ORDER.txt"
if [ ! -s "$CATALOGUE" ]; then
  nauty-geng -q "$ORDER" | "$BUILD/bin/graph6_to_catalogue" > "$CATALOGUE"
fi
echo "catalogue: $(grep -c '^Graph' "$CATALOGUE") graphs on $ORDER vertices"
numpy_ok=1
[ -z "${BENCH_NO_NUMPY:-}" ] && "$PY" -c 'import numpy, scipy' 2> /dev/null || numpy_ok=0

# time_field FILE LABEL: a field of /usr/bin/time -v's report
time_field() { sed -n "s/^[[:space:]]*$2: //p" "$1" | head -1; }
# Wall time in seconds from "h:mm:ss" or "m:ss.ss".
seconds_of() { awk -F: '{ s = 0; for (i = 1; i <= NF; ++i) s = s * 60 + $i; printf "%.2f", s }' <<< "$1"; }

# floor WRITE_BYTES READ_BYTES: writes that many bytes to a file with direct
# transfers, then reads that many back (the file is written at least as
# long as the read), and prints the seconds both took.
floor_seconds() {
  local write_bytes="$1" read_bytes="$2" block=$((8 << 20)) file="$WORK/floor.tmp" start end
  local write_blocks=$(((write_bytes + block - 1) / block)) read_blocks=$(((read_bytes + block - 1) / block))
  [ "$read_blocks" -le "$write_blocks" ] || write_blocks=$read_blocks
  start=$(date +%s.%N)
  dd if=/dev/zero of="$file" bs=$block count="$write_blocks" oflag=direct conv=fsync status=none
  dd if="$file" of=/dev/null bs=$block count="$read_blocks" iflag=direct status=none
  end=$(date +%s.%N)
  rm -f "$file"
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.2f", e - s }'
}

results="$WORK/runs.txt"
: > "$results"
printf '\n%-4s %9s %9s %9s %8s %8s %9s %8s %8s  %s\n' run ours_s floor_s numpy_s /floor /numpy peak_MB wrote_GB read_GB "load average"
for run in $(seq 1 "$RUNS"); do
  load="$(cut -d' ' -f1-3 /proc/loadavg)"
  wd="$WORK/ours"
  rm -rf "$wd" && mkdir -p "$wd" && cp "$CATALOGUE" "$wd/graphs.txt"
  (cd "$wd" && printf '7\n' | /usr/bin/time -v "$TOOL" > console.txt 2> time.txt) ||
    { tail -5 "$wd/time.txt"; die "slaplacian_distances failed"; }
  grep -q '7)Exit' "$wd/console.txt" || die "slaplacian_distances did not reach its menu"
  ours=$(seconds_of "$(time_field "$wd/time.txt" 'Elapsed (wall clock) time (h:mm:ss or m:ss)')")
  peak_kb=$(time_field "$wd/time.txt" 'Maximum resident set size (kbytes)')
  wrote=$(($(time_field "$wd/time.txt" 'File system outputs') * 512))
  read_back=$(($(time_field "$wd/time.txt" 'File system inputs') * 512))
  rm -rf "$wd"

  floor=$(floor_seconds "$wrote" "$read_back")

  numpy=-
  if [ "$numpy_ok" = 1 ]; then
    pd="$WORK/numpy"
    rm -rf "$pd" && mkdir -p "$pd"
    env OPENBLAS_NUM_THREADS="${BENCH_NUMPY_THREADS:-2}" OMP_NUM_THREADS="${BENCH_NUMPY_THREADS:-2}" \
      /usr/bin/time -v "$PY" "$here/numpy_peer.py" distances signless "$CATALOGUE" "$pd" > "$pd/console.txt" 2> "$pd/time.txt" ||
      { tail -5 "$pd/time.txt"; die "the numpy peer failed"; }
    numpy=$(seconds_of "$(time_field "$pd/time.txt" 'Elapsed (wall clock) time (h:mm:ss or m:ss)')")
    rm -rf "$pd"
  fi
  echo "$run $ours $floor $numpy $peak_kb $wrote $read_back" >> "$results"
  awk -v run="$run" -v o="$ours" -v f="$floor" -v n="$numpy" -v p="$peak_kb" -v w="$wrote" -v r="$read_back" -v l="$load" 'BEGIN {
    printf "%-4s %9.2f %9.2f %9s %8.2f %8s %9.0f %8.2f %8.2f  %s\n", run, o, f, n, o / f,
      (n == "-" ? "-" : sprintf("%.2f", o / n)), p / 1000, w / 1e9, r / 1e9, l }'
done

# Medians of each column and of the ratios run by run.
awk '
  function median(a, n,   i, j, t) {
    for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  { ++n; o[n] = $2; f[n] = $3; p[n] = $5; rf[n] = $2 / $3; if ($4 != "-") { ++m; u[m] = $4; ru[m] = $2 / $4 } }
  END {
    printf "\nmedians over %d runs (a shared, noisy machine: the medians are the figures to quote):\n", n
    printf "  start to menu      %6.2f s\n", median(o, n)
    printf "  I/O floor          %6.2f s   ours / floor %.2f (target at most 1.3)\n", median(f, n), median(rf, n)
    if (m > 0) printf "  numpy peer         %6.2f s   ours / numpy %.2f (target at most 0.25)\n", median(u, m), median(ru, m)
    printf "  peak memory        %6.0f MB  (target under 400 MB)\n", median(p, n) / 1000
  }' "$results"
echo "runs: $results"
