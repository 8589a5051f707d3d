#!/usr/bin/env bash
# The benchmark suite in one command.
#
#   bench/run_all.sh [check|catalogue|full|numpy|energy|all ...]     (default: all)
#
# Installs what it needs from Debian (nauty, python3-numpy, python3-scipy,
# time, libbenchmark-dev), builds the toolkit in Release into build-bench/,
# makes the catalogues in a scratch directory outside the repository, runs
# the parts asked for and prints every figure with its target.
#
#   check      order 7: the tools against the baseline and the numpy peer
#   catalogue  the catalogue pass on every graph on 9 vertices (274,668):
#              ours, the straightforward baseline, the spectrum alone
#   full       slaplacian_distances on every graph on 8 vertices (12,346):
#              each pass, peak memory, each menu query
#   numpy      the three distance tools start-to-menu against the numpy peer
#   energy     laplacian_energy against the numpy peer
#
# Environment:
#   BENCH_DIR              scratch directory (default /tmp/spectral-bench)
#   BENCH_BUILD_DIR        build directory (default <repo>/build-bench)
#   BENCH_CATALOGUE_ORDER  order of the catalogue part (default 9)
#   BENCH_FULL_ORDER       order of the full, numpy and energy parts (default 8)
#   BENCH_CHECK_ORDER      order of the check part (default 7)
#   BENCH_QUIET_LOAD       wait (up to 10 min) before each part until the
#                          1-minute load average is below this (default: no wait)
#   BENCH_NUMPY_THREADS    BLAS threads of the numpy peer (default 2: the tools
#                          use both cores too)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
BENCH_DIR="${BENCH_DIR:-/tmp/spectral-bench}"
BUILD="${BENCH_BUILD_DIR:-$root/build-bench}"
CAT_ORDER="${BENCH_CATALOGUE_ORDER:-9}"
FULL_ORDER="${BENCH_FULL_ORDER:-8}"
CHECK_ORDER="${BENCH_CHECK_ORDER:-7}"
PY=/usr/bin/python3
BIN="$BUILD/bin"
RESULTS="$BENCH_DIR/results"
CATS="$BENCH_DIR/catalogues"
WORK="$BENCH_DIR/work"

say() { printf '\n== %s\n' "$*"; }
die() { printf 'run_all.sh: %s\n' "$*" >&2; exit 1; }

# ---------------------------------------------------------------- packages

apt_install() {
  # A colleague's apt-get holds the dpkg lock at times: wait and try again.
  local try
  for try in $(seq 1 30); do
    if DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$@" > "$BENCH_DIR/apt.log" 2>&1; then
      return 0
    fi
    if grep -q -E 'Could not get lock|dpkg frontend lock|is another process using it' "$BENCH_DIR/apt.log"; then
      echo "  dpkg is locked by another installer; retrying in 10 s ($try/30)"
      sleep 10
      continue
    fi
    if grep -q -E 'Unable to locate package|has no installation candidate' "$BENCH_DIR/apt.log" &&
       [ -z "${apt_updated:-}" ]; then
      apt_updated=1
      apt-get update -q > "$BENCH_DIR/apt-update.log" 2>&1 || true
      continue
    fi
    tail -5 "$BENCH_DIR/apt.log" >&2
    return 1
  done
  return 1
}

ensure_packages() {
  local missing=()
  command -v cmake > /dev/null || missing+=(cmake)
  command -v g++ > /dev/null || missing+=(g++)
  [ -x /usr/bin/time ] || missing+=(time)
  command -v nauty-geng > /dev/null || missing+=(nauty)
  [ -f /usr/include/benchmark/benchmark.h ] || missing+=(libbenchmark-dev)
  "$PY" -c 'import numpy, scipy' 2> /dev/null || missing+=(python3-numpy python3-scipy)
  if [ ${#missing[@]} -gt 0 ]; then
    say "installing ${missing[*]}"
    if [ "$(id -u)" -eq 0 ]; then
      apt_install "${missing[@]}" || echo "  could not install everything; going on with what is there"
    else
      echo "  not root: cannot install; going on with what is there"
    fi
  fi
  [ -x /usr/bin/time ] || die "/usr/bin/time (package time) is needed"
  "$PY" -c 'import sys; assert sys.version_info >= (3, 6)' || die "$PY is needed"
}

# ------------------------------------------------------------------- build

build() {
  say "building the toolkit in Release into $BUILD"
  cmake -S "$here" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release > "$BENCH_DIR/cmake.log" 2>&1 ||
    { tail -20 "$BENCH_DIR/cmake.log"; die "cmake failed"; }
  cmake --build "$BUILD" -j2 > "$BENCH_DIR/build.log" 2>&1 ||
    { grep -E 'error|Error' "$BENCH_DIR/build.log" | head -20; die "the build failed"; }
  for p in slaplacian_distances laplacian_distances adjacency_distances laplacian_energy baseline_catalogue; do
    [ -x "$BIN/$p" ] || die "$BIN/$p was not built"
  done
  # What was measured: the work tree is shared, so say which commit and
  # whether tracked files had changed on top of it.
  build_desc="commit $(git -C "$root" log -1 --format='%h (%cd)' --date=format:'%Y-%m-%d %H:%M' 2> /dev/null || echo '?')"
  build_desc+=", $(git -C "$root" status --porcelain --untracked-files=no 2> /dev/null | wc -l) tracked files modified"
  echo "  $build_desc"
}

stamp() { echo "$build_desc, load average $(cut -d' ' -f1-3 /proc/loadavg)" > "$RESULTS/$1.build"; }

# -------------------------------------------------------------- catalogues

# catalogue ORDER -> prints the path of the adjacency catalogue; the
# Laplacian one is beside it with _L before .txt.  Made once and kept.
catalogue() {
  local order="$1"
  local base="$CATS/g$order"
  if [ ! -s "$base.txt" ] || [ ! -s "${base}_L.txt" ]; then
    mkdir -p "$CATS"
    if command -v nauty-geng > /dev/null; then
      nauty-geng -q "$order" > "$base.g6"
      "$PY" "$here/graph6_to_catalogue.py" "$base.g6" "$base.txt" 2> /dev/null
      "$PY" "$here/graph6_to_catalogue.py" --laplacian "$base.g6" "${base}_L.txt" 2> /dev/null
      echo "nauty-geng $order: $(wc -l < "$base.g6") graphs" > "$base.source"
    else
      # Without nauty: as many seeded random labelled graphs as there are
      # unlabelled graphs of that order (random ones for orders above 10).
      local counts=(1 1 2 4 11 34 156 1044 12346 274668 12005168)
      local count="${counts[$order]:-100000}"
      "$PY" "$here/graph6_to_catalogue.py" --random "$count" --order "$order" "$base.txt" 2> /dev/null
      "$PY" "$here/graph6_to_catalogue.py" --laplacian --random "$count" --order "$order" "${base}_L.txt" 2> /dev/null
      echo "random (nauty missing), order $order: $count graphs" > "$base.source"
    fi
  fi
  echo "$base.txt"
}

# fresh_workdir NAME -> an empty working directory
fresh_workdir() {
  local dir="$WORK/$1"
  rm -rf "$dir"
  mkdir -p "$dir"
  echo "$dir"
}

drive() { "$PY" "$here/drive_tool.py" "$@" > /dev/null; }

wait_for_quiet() {
  [ -n "${BENCH_QUIET_LOAD:-}" ] || return 0
  local waited=0 load
  while :; do
    load="$(cut -d' ' -f1 /proc/loadavg)"
    if awk -v l="$load" -v q="$BENCH_QUIET_LOAD" 'BEGIN { exit !(l < q) }'; then return 0; fi
    if [ "$waited" -ge 600 ]; then echo "  load still $load after 10 min; going on"; return 0; fi
    [ "$waited" -eq 0 ] && echo "  waiting for the load average ($load) to fall below $BENCH_QUIET_LOAD"
    sleep 15
    waited=$((waited + 15))
  done
}

need_space_gb() {
  local need="$1" free
  free=$(df -P -k "$BENCH_DIR" | awk 'NR == 2 { print int($4 / 1048576) }')
  [ "$free" -ge "$need" ] || die "$BENCH_DIR has ${free} GB free; this part needs about $need GB"
}

summarize() { "$PY" "$here/summarize.py" "$RESULTS" "$@"; }

# ------------------------------------------------------------------- parts

part_check() {
  stamp check
  say "check: order $CHECK_ORDER, the tools against the baseline and the numpy peer"
  local cat wd base peer
  cat="$(catalogue "$CHECK_ORDER")"
  wd="$(fresh_workdir check-ours)"
  cp "$cat" "$wd/graphs.txt"
  drive --program "$BIN/slaplacian_distances" --workdir "$wd" --mode menu --json "$RESULTS/check_ours.json"
  base="$(fresh_workdir check-baseline)"
  drive --program "$BIN/baseline_catalogue" --arg Q --arg "$cat" --arg slaplacian_spectra.txt --arg array.dat \
    --workdir "$base" --mode exit --json "$RESULTS/check_baseline.json"
  peer="$(fresh_workdir check-numpy)"
  OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 "$PY" "$here/numpy_peer.py" distances signless "$cat" "$peer" > /dev/null
  "$PY" "$here/compare_runs.py" "$wd" "$base" "$peer" > "$RESULTS/check_compare.json"
  rm -rf "$wd" "$base" "$peer"
  summarize check
}

part_catalogue() {
  stamp catalogue
  say "catalogue: every graph on $CAT_ORDER vertices"
  local cat wd base spectrum_dir
  cat="$(catalogue "$CAT_ORDER")"
  echo "  $(cat "${cat%.txt}.source")"
  wait_for_quiet
  # Our pass: from the start to the counting pass's progress line, then the
  # program is stopped (the counting pass would want 37.7 billion pairs).
  wd="$(fresh_workdir catalogue-ours)"
  cp "$cat" "$wd/graphs.txt"
  echo "  slaplacian_distances, catalogue pass"
  drive --program "$BIN/slaplacian_distances" --workdir "$wd" --mode catalogue --json "$RESULTS/catalogue_ours.json"
  base="$(fresh_workdir catalogue-baseline)"
  echo "  baseline_catalogue"
  drive --program "$BIN/baseline_catalogue" --arg Q --arg "$cat" --arg slaplacian_spectra.txt --arg array.dat \
    --workdir "$base" --mode exit --json "$RESULTS/catalogue_baseline.json"
  {
    printf '{"array_identical": %s, "report_identical": %s}\n' \
      "$(cmp -s "$wd/array.dat" "$base/array.dat" && echo true || echo false)" \
      "$(cmp -s "$wd/slaplacian_spectra.txt" "$base/slaplacian_spectra.txt" && echo true || echo false)"
  } > "$RESULTS/catalogue_identity.json"
  rm -rf "$wd" "$base"

  # The same pass measured as a whole run of laplacian_energy on the
  # Laplacian catalogue: its energy pass and sort are linear.
  wd="$(fresh_workdir catalogue-energy)"
  cp "${cat%.txt}_L.txt" "$wd/graphs_L.txt"
  echo "  laplacian_energy, whole run"
  drive --program "$BIN/laplacian_energy" --workdir "$wd" --mode menu --json "$RESULTS/catalogue_energy.json"
  rm -rf "$wd"

  if [ -x "$BIN/spectrum_bench" ]; then
    spectrum_dir="$(fresh_workdir catalogue-spectrum)"
    echo "  spectrum_bench (each piece of the pass alone)"
    "$BIN/spectrum_bench" "$cat" --kind=Q --scratch="$spectrum_dir" --benchmark_out="$RESULTS/spectrum_bench.json" \
      --benchmark_out_format=json > "$spectrum_dir/console.txt" 2>&1 || true
    head -1 "$spectrum_dir/console.txt" > "$RESULTS/spectrum_bench_check.txt"
    rm -rf "$spectrum_dir"
  else
    echo "  spectrum_bench not built (libbenchmark-dev missing): no breakdown"
  fi
  summarize catalogue
}

part_full() {
  stamp full
  say "full: slaplacian_distances on every graph on $FULL_ORDER vertices, each pass and each query"
  local cat wd
  cat="$(catalogue "$FULL_ORDER")"
  echo "  $(cat "${cat%.txt}.source")"
  need_space_gb 8
  wait_for_quiet
  wd="$(fresh_workdir full-slaplacian)"
  cp "$cat" "$wd/graphs.txt"
  drive --program "$BIN/slaplacian_distances" --workdir "$wd" --mode queries --delete-reports \
    --json "$RESULTS/full_slaplacian.json"
  rm -rf "$wd"
  summarize full
}

run_peer() {  # run_peer NAME ARGS...: the numpy peer under /usr/bin/time -v
  local name="$1" wd
  shift
  wd="$(fresh_workdir "$name")"
  env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE OPENBLAS_NUM_THREADS="${BENCH_NUMPY_THREADS:-2}" \
    OMP_NUM_THREADS="${BENCH_NUMPY_THREADS:-2}" \
    "$PY" "$here/drive_tool.py" --program "$PY" --arg "$here/numpy_peer.py" "$@" --arg "$wd" \
    --workdir "$wd" --mode exit --json "$RESULTS/$name.json" > /dev/null
  rm -rf "$wd"
}

part_numpy() {
  stamp numpy
  say "numpy: the distance tools start-to-menu against the numpy peer, order $FULL_ORDER"
  local cat wd tool kind
  cat="$(catalogue "$FULL_ORDER")"
  need_space_gb 8
  for tool in slaplacian_distances laplacian_distances adjacency_distances; do
    case "$tool" in
      slaplacian_distances) kind=signless ;;
      laplacian_distances) kind=laplacian ;;
      adjacency_distances) kind=adjacency ;;
    esac
    wait_for_quiet
    if [ "$tool" = slaplacian_distances ] && [ -s "$RESULTS/full_slaplacian.json" ] && [ -n "${full_ran:-}" ]; then
      echo "  $tool: start-to-menu taken from the full part"
      rm -f "$RESULTS/numpy_ours_$tool.json"
    else
      echo "  $tool"
      wd="$(fresh_workdir "numpy-ours-$tool")"
      cp "$cat" "$wd/graphs.txt"
      drive --program "$BIN/$tool" --workdir "$wd" --mode menu --json "$RESULTS/numpy_ours_$tool.json"
      rm -rf "$wd"
    fi
    echo "  numpy peer, $kind"
    run_peer "numpy_peer_$kind" --arg distances --arg "$kind" --arg "$cat"
  done
  summarize numpy
}

part_energy() {
  stamp energy
  say "energy: laplacian_energy against the numpy peer, order $FULL_ORDER"
  local cat wd
  cat="$(catalogue "$FULL_ORDER")"
  wait_for_quiet
  wd="$(fresh_workdir energy-ours)"
  cp "${cat%.txt}_L.txt" "$wd/graphs_L.txt"
  drive --program "$BIN/laplacian_energy" --workdir "$wd" --mode queries --plan energy \
    --json "$RESULTS/energy_ours.json"
  rm -rf "$wd"
  run_peer numpy_peer_energy --arg energy --arg "${cat%.txt}_L.txt"
  summarize energy
}

# -------------------------------------------------------------------- main

parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(all)
for p in "${parts[@]}"; do
  case "$p" in
    check | catalogue | full | numpy | energy | all) ;;
    *) die "unknown part '$p' (check, catalogue, full, numpy, energy, all)" ;;
  esac
done
[ "${parts[*]}" = all ] && parts=(check catalogue full numpy energy)

mkdir -p "$BENCH_DIR" "$RESULTS" "$CATS" "$WORK"
case "$(cd "$BENCH_DIR" && pwd)/" in
  "$root"/*) die "BENCH_DIR must lie outside the repository" ;;
esac
echo "scratch directory: $BENCH_DIR ($(df -P -h "$BENCH_DIR" | awk 'NR == 2 { print $4 }') free)"
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
ensure_packages
build
for p in "${parts[@]}"; do
  case "$p" in
    check) part_check ;;
    catalogue) part_catalogue ;;
    full) part_full; full_ran=1 ;;
    numpy) part_numpy ;;
    energy) part_energy ;;
  esac
done
if [ ${#parts[@]} -gt 1 ]; then
  say "summary"
  summarize "${parts[@]}"
fi
echo
echo "results (JSON): $RESULTS"
